// Batch library: the common message table and the three result-code tables.
//
// Common messages 1-200 are bilingual: English, and Japanese in Shift-JIS (CP932) bytes
// (the UTF-8 text of each is beside it). The language is chosen from the system
// language code at every start of the log: 10 and 11 are Japanese, anything else
// English. Numbers above 200 belong to the program's message function.
//
// The code tables turn a drawing-manager code into the programs' result code (1000 +
// code for the codes with a meaning), a result code into a message number, and a result
// code into the process exit status.
//
//   DMN_dmnbat1_dmnmsg_setmsgf, _getmsgf, _setlang, _getlang, _commonmsg;
//   DMN_dmnbat1_dmnrcode_idmapi, _dmnmsg, _exit
#include <cstdlib>
#include <cstring>

#include "src/batch/lib/batch_internal.h"

namespace {

// One bilingual message. Both strings end in NUL and are copied out whole by
// DMN_dmnbat1_dmnmsg_commonmsg without a length check, so a text in either language must fit in
// DMN_TEXT_MAX bytes including its NUL.
struct Text {
  int32_t number;
  const char* english;
  const char* japanese;
};

// Looked up by number, so rows may stand in any order, but a second row with the same number would
// never be reached. Some Japanese literals are split, as in "\x83" "b", because a hex escape takes
// in every hex digit that follows: unsplit, \x83b would be read as one escape too large for a
// char. Any new text needs the same split before 0-9, a-f or A-F.
constexpr Text kCommon[] = {
    {1, " User-ID,Password USE MODE",
     " \x83\x86\x81[\x83U\x81[ID,\x83p\x83X\x83\x8F\x81[\x83h\x82\xF0\x8Eg\x97p\x82\xB7\x82\xE9\x83\x82\x81|\x83h\x82\xC5\x82\xB7"},  // ユーザーID,パスワードを使用するモ－ドです
    {2, " Invalid User-ID",
     " \x83\x86\x81[\x83U\x81[ID\x82\xAA\x96\xB3\x8C\xF8\x82\xC5\x82\xB7"},  // ユーザーIDが無効です
    {3, " Invalid Password",
     " \x83p\x83X\x83\x8F\x81[\x83h\x82\xAA\x96\xB3\x8C\xF8\x82\xC5\x82\xB7"},  // パスワードが無効です
    {11, " Permission is not defined in privilege",
     " \x83v\x83\x8A\x83r\x83\x8A\x83" "b\x83W\x81" "E\x83t\x83@\x83" "C\x83\x8B\x82\xC9\x8C\xA0\x8C\xC0\x82\xAA\x96\xA2\x93o\x98^\x82\xC5\x82\xB7"},  // プリビリッジ・ファイルに権限が未登録です
    {12, " Privilege file is not correct",
     " \x83v\x83\x8A\x83r\x83\x8A\x83" "b\x83W\x81" "E\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x88\xD9\x8F\xED\x82\xC5\x82\xB7"},  // プリビリッジ・ファイルが異常です
    {13, " Logon-ID is not Master User-ID",
     " \x83\x8D\x83O\x83I\x83\x93ID\x82\xAA\x83}\x83X\x83^\x81[\x83\x86\x81[\x83U\x81[ID\x82\xC5\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1"},  // ログオンIDがマスターユーザーIDではありません
    {21, " Has not been connected with network",
     " NETWORK\x82\xC9\x90\xDA\x91\xB1\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1"},  // NETWORKに接続されていません
    {22, " Not support KQ-Server",
     " \x8F\x88\x97\x9D\x95s\x89\xC2\x82\xCCKQ\x83T\x81[\x83o\x81[\x82\xC5\x82\xB7"},  // 処理不可のKQサーバーです
    {23, " KQ-Server execution error",
     " KQ\x83T\x81[\x83o\x81[\x8E\xC0\x8Ds\x83G\x83\x89\x81["},  // KQサーバー実行エラー
    {24, " Host name is invalid",
     " \x83z\x83X\x83g\x96\xBC\x82\xCC\x8Ew\x92\xE8\x82\xAA\x96\xB3\x8C\xF8\x82\xC5\x82\xB7"},  // ホスト名の指定が無効です
    {31, " Profile file is not correct",
     " \x8A\xC2\x8B\xAB\x90\xDD\x92\xE8\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x88\xD9\x8F\xED\x82\xC5\x82\xB7"},  // 環境設定ファイルが異常です
    {32, " User in use by another workstation",
     " \x91\xBC\x82\xCC\x83X\x83" "e\x81[\x83V\x83\x87\x83\x93(\x83v\x83\x8D\x83Z\x83X)\x82\xAA\x93\xAF\x82\xB6\x83\x86\x81[\x83U\x81[\x82\xF0\x8Eg\x97p\x92\x86\x82\xC5\x82\xB7"},  // 他のステーション(プロセス)が同じユーザーを使用中です
    {33, " File open error",
     " \x83t\x83@\x83" "C\x83\x8B\x82\xF0\x83I\x81[\x83v\x83\x93\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1"},  // ファイルをオープンできません
    {34, " File read error",
     " \x83t\x83@\x83" "C\x83\x8B\x82\xF0\x93\xC7\x82\xDD\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1"},  // ファイルを読み込めません
    {35, " File write error",
     " \x83t\x83@\x83" "C\x83\x8B\x82\xC9\x8F\x91\x82\xAB\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1"},  // ファイルに書き込めません
    {36, " Permission error",
     " \x83" "A\x83N\x83Z\x83X\x8C\xA0\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1"},  // アクセス権がありません
    {37, " File or path not found",
     " \x83t\x83@\x83" "C\x83\x8B\x96\xBC\x82\xDC\x82\xBD\x82\xCD\x83p\x83X\x82\xAA\x91\xB6\x8D\xDD\x82\xB5\x82\xDC\x82\xB9\x82\xF1"},  // ファイル名またはパスが存在しません
    {38, " Invalid DOS file",
     " DOS\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x88\xD9\x8F\xED\x82\xC5\x82\xB7"},  // DOSファイルが異常です
    {39, " Request File not found",
     " \x83\x8A\x83N\x83G\x83X\x83g\x81" "E\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1"},  // リクエスト・ファイルが見つかりません
    {40, " Parameter file is invalid",
     " \x83p\x83\x89\x83\x81\x81[\x83^\x81" "E\x83t\x83@\x83" "C\x83\x8B\x82\xCC\x8Ew\x92\xE8\x82\xAA\x96\xB3\x8C\xF8\x82\xC5\x82\xB7"},  // パラメータ・ファイルの指定が無効です
    {41, " Message file is invalid",
     " \x83\x81\x83" "b\x83Z\x81[\x83W\x81" "E\x83t\x83@\x83" "C\x83\x8B\x82\xCC\x8Ew\x92\xE8\x82\xAA\x96\xB3\x8C\xF8\x82\xC5\x82\xB7"},  // メッセージ・ファイルの指定が無効です
    {42, " KQ-Server File I/O Error",
     " KQ-Server \x83t\x83@\x83" "C\x83\x8B\x93\xFC\x8Fo\x97\xCD\x83G\x83\x89\x81["},  // KQ-Server ファイル入出力エラー
    {51, " Volume not found or invalid volume",
     " \x8B\xE6\x89\xE6\x82\xAA\x91\xB6\x8D\xDD\x82\xB5\x82\xC8\x82\xA2\x82\xA9\x96\x94\x82\xCD\x81" "A\x95s\x93\x96\x82\xC8\x8B\xE6\x89\xE6\x82\xC5\x82\xB7"},  // 区画が存在しないか又は、不当な区画です
    {52, " Group not found or invalid group",
     " \x83O\x83\x8B\x81[\x83v\x82\xAA\x91\xB6\x8D\xDD\x82\xB5\x82\xC8\x82\xA2\x82\xA9\x96\x94\x82\xCD\x81" "A\x95s\x93\x96\x82\xC8\x83O\x83\x8B\x81[\x83v\x82\xC5\x82\xB7"},  // グループが存在しないか又は、不当なグループです
    {53, " User not found or invalid user",
     " \x83\x86\x81[\x83U\x81[\x82\xAA\x91\xB6\x8D\xDD\x82\xB5\x82\xC8\x82\xA2\x82\xA9\x96\x94\x82\xCD\x81" "A\x95s\x93\x96\x82\xC8\x83\x86\x81[\x83U\x81[\x82\xC5\x82\xB7"},  // ユーザーが存在しないか又は、不当なユーザーです
    {54, " Group or User not found",
     " \x83O\x83\x8B\x81[\x83v\x96\x94\x82\xCD\x83\x86\x81[\x83U\x81[\x82\xAA\x91\xB6\x8D\xDD\x82\xB5\x82\xDC\x82\xB9\x82\xF1"},  // グループ又はユーザーが存在しません
    {61, " Drawing File not found",
     " \x90}\x96\xCA\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1"},  // 図面が見つかりません
    {62, " Read only",
     " \x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x90\xEA\x97p\x91\xAE\x90\xAB\x82\xC5\x82\xB7"},  // 読み込み専用属性です
    {63, " Password is already set",
     " \x83p\x83X\x83\x8F\x81[\x83h\x82\xAA\x83Z\x83" "b\x83g\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7"},  // パスワードがセットされています
    {64, " Already Locked flag",
     " \x83\x8D\x83" "b\x83N\x91\xAE\x90\xAB\x82\xC5\x82\xB7"},  // ロック属性です
    {65, " Already exist",
     " \x93\xAF\x82\xB6\x96\xBC\x91O\x82\xCC\x90}\x96\xCA\x82\xAA\x8A\xF9\x82\xC9\x91\xB6\x8D\xDD\x82\xB5\x82\xDC\x82\xB7"},  // 同じ名前の図面が既に存在します
    {66, " Protected",
     " \x90}\x96\xCA\x95\xDB\x8C\xEC\x91\xAE\x90\xAB\x82\xAA\x95t\x89\xC1\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7"},  // 図面保護属性が付加されています
    {67, " Invalid drawing type specified",
     " \x8Ew\x92\xE8\x82\xB3\x82\xEA\x82\xBD\x83\x82\x83" "f\x83\x8B\x82\xCC\x8E\xED\x95\xCA\x82\xCD\x96\xB3\x8C\xF8\x82\xC5\x82\xB7"},  // 指定されたモデルの種別は無効です
    {68, " Bad drawing",
     " \x95s\x97\xC7\x90}\x96\xCA\x82\xC5\x82\xB7"},  // 不良図面です
    {69, " Overflow file limit",
     " \x90}\x96\xCA\x93o\x98^\x82\xCC\x90\xA7\x8C\xC0\x92l\x82\xF0\x89z\x82\xA6\x82\xDC\x82\xB5\x82\xBD"},  // 図面登録の制限値を越えました
    {70, " Drawing name is invalid",
     " \x90}\x96\xCA\x96\xBC\x82\xAA\x95s\x93K\x90\xD8\x82\xC5\x82\xB7"},  // 図面名が不適切です
    {71, " Insufficient disk space",
     " \x83" "f\x83" "B\x83X\x83N\x8B\xF3\x8A\xD4\x82\xAA\x91\xAB\x82\xE8\x82\xDC\x82\xB9\x82\xF1"},  // ディスク空間が足りません
    {72, " The device is not ready",
     " \x83" "f\x83o\x83" "C\x83X\x82\xCC\x8F\x80\x94\xF5\x82\xAA\x82\xC5\x82\xAB\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1"},  // デバイスの準備ができていません
    {73, " The device is protected",
     " \x83" "f\x83o\x83" "C\x83X\x82\xCD\x8C\xBB\x8D\xDD\x8F\x91\x82\xAB\x8D\x9E\x82\xDD\x8B\xD6\x8E~\x82\xC9\x82\xC8\x82\xC1\x82\xC4\x82\xA2\x82\xDC\x82\xB7"},  // デバイスは現在書き込み禁止になっています
    {74, " Continue ? <Y/N> ",
     " \x8Cp\x91\xB1\x82\xB5\x82\xDC\x82\xB7\x82\xA9? <Y/N> "},  // 継続しますか? <Y/N>
    {75, " If floppy disk, change to new one",
     " \x83t\x83\x8D\x83" "b\x83s\x81[\x81" "E\x83" "f\x83" "B\x83X\x83N\x82\xCC\x8F\xEA\x8D\x87\x82\xCD\x8C\xF0\x8A\xB7\x82\xB5\x82\xC4\x89\xBA\x82\xB3\x82\xA2"},  // フロッピー・ディスクの場合は交換して下さい
    {76, " Insufficient memory",
     " \x83\x81\x83\x82\x83\x8A\x81[\x82\xAA\x91\xAB\x82\xE8\x82\xDC\x82\xB9\x82\xF1"},  // メモリーが足りません
    {77, " Module not found",
     " \x8E\xC0\x8Ds\x83\x82\x83W\x83\x85\x81[\x83\x8B\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1"},  // 実行モジュールが見つかりません
    {81, " Parameter input error",
     " \x83p\x83\x89\x83\x81\x81[\x83^\x81[\x82\xCC\x93\xFC\x97\xCD\x82\xAA\x90\xB3\x82\xB5\x82\xAD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1"},  // パラメーターの入力が正しくありません
    {82, " e.g. [ ]-Default,( )-Abbreviation",
     " \x93\xFC\x97\xCD\x97\xE1 [ ]-\x8F\xC8\x97\xAA\x89\xC2,( )-\x92Z\x8Fk\x8C`"},  // 入力例 [ ]-省略可,( )-短縮形
    {83, " Impossible to create Message file",
     " \x83\x81\x83" "b\x83Z\x81[\x83W\xA5\x83t\x83@\x83" "C\x83\x8B\x82\xF0\x8D\xEC\x90\xAC\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1"},  // メッセージ･ファイルを作成できません
    {84, " No duplicate name for Message file and Parameter file",
     " MSG\x82\xC6PARM\x82\xC5\x93\xAF\x88\xEA\x96\xBC\x82\xCC\x83t\x83@\x83" "C\x83\x8B\x8Ew\x92\xE8\x82\xCD\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1"},  // MSGとPARMで同一名のファイル指定はできません
    {85, " No duplicate name for Message file and Queue file",
     " MSG\x82\xC6QUEUE\x82\xC5\x93\xAF\x88\xEA\x96\xBC\x82\xCC\x83t\x83@\x83" "C\x83\x8B\x8Ew\x92\xE8\x82\xCD\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1"},  // MSGとQUEUEで同一名のファイル指定はできません
    {86, " No duplicate name for Parameter file and Queue file",
     " PARM\x82\xC6QUEUE\x82\xC5\x93\xAF\x88\xEA\x96\xBC\x82\xCC\x83t\x83@\x83" "C\x83\x8B\x8Ew\x92\xE8\x82\xCD\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1"},  // PARMとQUEUEで同一名のファイル指定はできません
    {87, " No duplicate name for DOS file and Parameter file",
     " DOS\x82\xC6PARM\x82\xC5\x93\xAF\x88\xEA\x96\xBC\x82\xCC\x83t\x83@\x83" "C\x83\x8B\x8Ew\x92\xE8\x82\xCD\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1"},  // DOSとPARMで同一名のファイル指定はできません
    {88, " No duplicate name for DOS file and Message file",
     " DOS\x82\xC6MSG\x82\xC5\x93\xAF\x88\xEA\x96\xBC\x82\xCC\x83t\x83@\x83" "C\x83\x8B\x8Ew\x92\xE8\x82\xCD\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1"},  // DOSとMSGで同一名のファイル指定はできません
    {89, " Space replacing character is invalid",
     " \x92u\x82\xAB\x8A\xB7\x82\xA6\x95\xB6\x8E\x9A\x82\xCC\x93\xFC\x97\xCD\x82\xAA\x90\xB3\x82\xB5\x82\xAD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1"},  // 置き換え文字の入力が正しくありません
    {90, " Impossible to define PARM in parameter file",
     " \x83p\x83\x89\x83\x81\x81[\x83^\x81" "E\x83t\x83@\x83" "C\x83\x8B\x93\xE0\x82\xCCPARM\x8Ew\x92\xE8\x82\xCD\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1"},  // パラメータ・ファイル内のPARM指定はできません
    {91, " '*' and '?' can not be used as space replacing character",
     " '*','?'\x82\xCD\x83X\x83y\x81[\x83X\x92u\x82\xAB\x8A\xB7\x82\xA6\x95\xB6\x8E\x9A\x82\xC6\x82\xB5\x82\xC4\x8Eg\x97p\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1"},  // '*','?'はスペース置き換え文字として使用できません
    {92, " No duplicate name for DOS file and Queue file",
     " DOS\x82\xC6QUE\x82\xC5\x93\xAF\x88\xEA\x96\xBC\x82\xCC\x83t\x83@\x83" "C\x83\x8B\x8Ew\x92\xE8\x82\xCD\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1"},  // DOSとQUEで同一名のファイル指定はできません
    {101, "",
     ""},  // (empty line)
    {102, " Process completed",
     " \x8F\x88\x97\x9D\x82\xF0\x8FI\x97\xB9\x82\xB5\x82\xDC\x82\xB5\x82\xBD"},  // 処理を終了しました
    {103, " Interrupted",
     " \x8F\x88\x97\x9D\x82\xF0\x92\x86\x92" "f\x82\xB5\x82\xDC\x82\xB5\x82\xBD"},  // 処理を中断しました
    {104, " Canceled",
     " \x8F\x88\x97\x9D\x82\xF0\x92\x86\x8E~\x82\xB5\x82\xDC\x82\xB5\x82\xBD"},  // 処理を中止しました
};

// A span of codes with both ends included; a single code has first equal to last. The value is
// what the code maps to. In kMeaningful only membership counts, so its values are all 0 and are
// not read.
struct Range {
  int32_t first, last, value;
};

// Drawing-manager codes that have a meaning (1000 + code).
constexpr Range kMeaningful[] = {{0, 0, 0},       {100, 111, 0}, {120, 122, 0}, {140, 145, 0}, {180, 186, 0},
                                 {188, 189, 0},   {194, 194, 0}, {200, 216, 0}, {220, 224, 0}, {240, 255, 0},
                                 {260, 261, 0}};

// Result code to common message number. The 11xx and 12xx codes are drawing-manager codes plus
// 1000, the 20xx codes lie outside what DMN_dmnbat1_dmnrcode_idmapi can return. Each value must be
// a number present in kCommon, since an unknown number prints as an empty line instead of failing.
// Not every meaningful code has a row: 122 becomes 1122, which has no message.
constexpr Range kMessageOf[] = {
    {1100, 1101, 37}, {1111, 1111, 37}, {2014, 2014, 37}, {1102, 1102, 33}, {1110, 1110, 33},
    {1103, 1103, 34}, {1104, 1105, 35}, {1106, 1107, 36}, {1108, 1108, 71}, {1109, 1109, 32},
    {1120, 1120, 72}, {1121, 1121, 73}, {1140, 1140, 76}, {1141, 1141, 21}, {1142, 1142, 77},
    {1143, 1143, 103}, {1144, 1144, 104}, {1180, 1180, 11}, {1181, 1181, 12}, {1182, 1182, 2},
    {1183, 1183, 3},  {1184, 1184, 22}, {1185, 1185, 23}, {1186, 1186, 24}, {1187, 1187, 31},
    {1189, 1189, 31}, {1194, 1194, 42}, {1200, 1202, 51}, {1203, 1205, 52}, {1206, 1208, 53},
    {1209, 1211, 54}, {1212, 1212, 61}, {1214, 1214, 67}, {1216, 1216, 68}, {1220, 1220, 69},
    {1222, 1222, 38}, {1243, 1245, 62}, {1246, 1248, 63}, {1249, 1251, 64}, {1252, 1252, 65},
    {1253, 1253, 66}, {2000, 2000, 1},  {2001, 2001, 84}, {2002, 2002, 85}, {2003, 2003, 86},
    {2004, 2004, 87}, {2005, 2005, 88}, {2006, 2006, 40}, {2007, 2007, 89}, {2008, 2008, 70},
    {2009, 2009, 41}, {2010, 2010, 39}, {2011, 2011, 90}, {2012, 2012, 13}, {2013, 2013, 91},
    {2015, 2015, 92},
};

// Result code to process exit status. Only result 1 gives status 0; a code without a row ends as
// 104, so a row is needed just for codes that must differ from that. Values have to stay within 0
// to 255, because the system passes on only the low eight bits of an exit status. The three codes
// with status 150 are the ones store_failure_code in log.cpp treats as ending the run, so the two
// lists should change together.
constexpr Range kExitOf[] = {
    {1, 1, 0},          {1108, 1108, 10},   {1120, 1121, 10},   {1140, 1140, 10},   {1143, 1144, 10},
    {1182, 1183, 100},  {1203, 1203, 100},  {1206, 1206, 100},  {1209, 1209, 100},  {1255, 1255, 100},
    {2000, 2000, 100},  {2009, 2009, 101},  {2007, 2007, 102},  {2013, 2013, 102},  {2006, 2006, 103},
    {1102, 1102, 106},  {1104, 1104, 106},  {2010, 2010, 106},  {1222, 1222, 107},  {1185, 1185, 150},
    {1187, 1187, 150},  {1189, 1189, 150},  {1141, 1141, 200},  {1184, 1184, 200},  {1194, 1194, 200},
    {1109, 1109, 210},
};

// Takes the table by reference so that its length N is deduced and cannot disagree with the array.
// The returned pointer refers to a row of a static table and stays valid for the whole run.
template <size_t N>
const Range* find(const Range (&table)[N], int32_t code) {
  // The first row that holds the code wins. The spans within each table do not overlap, so the
  // order of rows has no effect; an overlapping row would make it matter.
  for (const Range& r : table)
    if (code >= r.first && code <= r.last) return &r;
  // A miss is reported as null and each caller supplies its own fallback: 0 for a meaning or a
  // message number, 104 for an exit status.
  return nullptr;
}

// The program's own message function, used by DMN_dmnbat1_dmnlog_getmsg for numbers above 200.
// While it is null those numbers give an empty text.
DMN_MSGF g_msgf = nullptr;
// English holds until DMN_dmnbat1_dmnmsg_setlang first runs, so a common message fetched before
// the log is started is in English whatever the locale.
int32_t g_lang = 1;  // 1 English, 2 Japanese

}  // namespace

namespace dmnbat1 {

// The system language code: KQ_XLANG when set (tests), else 11 for a Japanese locale.
int32_t language_code() {
  // An empty variable counts as unset and falls through to the locale. Any other value settles the
  // matter, even when it is not a number: atoi then gives 0, which DMN_dmnbat1_dmnmsg_setlang
  // takes as English.
  if (const char* x = std::getenv("KQ_XLANG"); x && *x) return static_cast<int32_t>(std::atoi(x));
  // This is the POSIX order of precedence for the message locale, so it must not be rearranged.
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    // The first variable that is set and not empty decides, and later ones are not consulted:
    // LC_ALL=C with LANG=ja_JP.UTF-8 gives 12. Only the first two letters are compared, so the
    // encoding named in the locale plays no part and Japanese messages are Shift-JIS in every
    // case.
    if (v && *v) return std::strncmp(v, "ja", 2) == 0 ? 11 : 12;
  }
  // With no locale set the result is the same as for a locale that is not Japanese.
  return 12;
}

}  // namespace dmnbat1

extern "C" {

// The pointer replaces the former one, and null removes it. DMN_dmnbat1_dmnlog_init calls this
// only after the new output has opened, so a failed restart keeps the old function. The function
// must stay callable for as long as the log may print.
int32_t DMN_dmnbat1_dmnmsg_setmsgf(DMN_MSGF f) {
  g_msgf = f;
  return 1;
}

// The result tells whether a function is set. The pointer is stored in either case, so on 0 the
// caller's variable holds null and not its former value.
int32_t DMN_dmnbat1_dmnmsg_getmsgf(DMN_MSGF* f) {
  if (f) *f = g_msgf;
  return g_msgf ? 1 : 0;
}

// The argument is ignored; the language is read afresh from the environment on each call. The log
// start passes 0.
int32_t DMN_dmnbat1_dmnmsg_setlang(int32_t) {
  int32_t code = dmnbat1::language_code();
  // Folds the system code into the two table languages: 11 gives 2, while 12, 0 or any other
  // number gives 1.
  g_lang = code == 10 || code == 11 ? 2 : 1;
  return 1;
}

// Gives 1 or 2, the column in use, not the system language code that language_code returns.
int32_t DMN_dmnbat1_dmnmsg_getlang(void) { return g_lang; }

// out needs DMN_TEXT_MAX bytes.
int32_t DMN_dmnbat1_dmnmsg_commonmsg(int32_t n, char* out) {
  if (!out) return 0;
  // Cleared first so that a number without a row leaves a valid empty string and not the caller's
  // old bytes.
  out[0] = 0;
  // A linear search is enough for a table this short, and it leaves gaps in the numbering free for
  // use.
  for (const Text& t : kCommon) {
    if (t.number == n) {
      const char* s = g_lang == 2 ? t.japanese : t.english;
      // The extra byte copies the terminating NUL. Nothing is formatted, so a percent sign in a
      // text would come out as it stands.
      std::memcpy(out, s, std::strlen(s) + 1);
      return 1;
    }
  }
  // An unknown number still succeeds, with an empty text. The return value therefore cannot tell a
  // found message from a missing one; 0 means only that there was no buffer.
  return 1;
}

int32_t DMN_dmnbat1_dmnrcode_idmapi(int32_t c) {
  // This code needs its own case because 190 is not in kMeaningful and would otherwise give 0.
  // Code 187 is not listed there either, so 1187 can come out of this function only from 190. It
  // then leads to message 31 and exit status 150.
  if (c == 190) return 1187;
  // For example 212 lies in 200 to 216 and becomes 1212, while 113 lies in no span and becomes 0.
  // Code 0 is listed and becomes 1000, not the result 1 that stands for success in the exit table.
  return find(kMeaningful, c) ? 1000 + c : 0;
}

// Works on result codes, so a raw drawing-manager code has to pass through
// DMN_dmnbat1_dmnrcode_idmapi first: 212 becomes 1212 and then message 61. A return of 0 means the
// code has no message; 0 is not a number in kCommon, so printing it gives an empty line.
int32_t DMN_dmnbat1_dmnrcode_dmnmsg(int32_t code) {
  const Range* r = find(kMessageOf, code);
  return r ? r->value : 0;
}

// Expects a result code as well. Result 1108 gives 10, while 1212 has a message but no row here
// and gives 104. Result 0 also gives 104, so a program must hold 1 as its result to exit with
// status 0.
int32_t DMN_dmnbat1_dmnrcode_exit(int32_t code) {
  const Range* r = find(kExitOf, code);
  return r ? r->value : 104;
}

}  // extern "C"
