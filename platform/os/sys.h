/*
 * sys.h - the operating-system stand-in (SYS, KQNLS, KQDBG parts of it) as the
 * system's code calls it.
 *
 * Files are named by Windows-form paths ("C:\KTOLVA\KQVALUE.DAT", "\KTOLVA\X.SYS",
 * "KQALT.TBL"); the drive map (drive.h) turns them into Linux paths under the product
 * root. Open files are small integer handles (1, 2, ...; 0 = failure). A mode without
 * "b" is text mode: reading drops a CR that stands before an LF.
 *
 * Results: 0 = done unless a function says otherwise. SYS_file_error() gives the code
 * of the last failure:
 *   -101 no such file or folder      -102 access refused, or the path leaves its drive
 *   -103 read or write error          -104 no room left on the volume
 *   -105 end of file before the count -106 bad handle, bad argument or any other error
 * Every function can be made to fail once by the failure injection (fail.h) under
 * its own name.
 */
#ifndef KQ_PLATFORM_OS_SYS_H
#define KQ_PLATFORM_OS_SYS_H

#include <stdint.h>
#include <stdio.h>

#include "kq/export.h"

#define KQ_SYS_ENOENT (-101)
#define KQ_SYS_EACCES (-102)
#define KQ_SYS_EIO (-103)
#define KQ_SYS_ENOSPC (-104)
#define KQ_SYS_EEOF (-105)
#define KQ_SYS_EOTHER (-106)

/* Opens a file; mode as fopen ("r", "w+b", "a+b", ...); flag is not used. Returns a
 * handle, 0 on failure. */
KQ_EXPORT int32_t SYS_file_open(const char* path, const char* mode, int32_t flag);
KQ_EXPORT int32_t SYS_file_close(int32_t handle);
/* Reads or writes up to count bytes; returns the number of bytes, -1 on error. */
KQ_EXPORT int32_t SYS_file_read(int32_t handle, void* buffer, int32_t count);
KQ_EXPORT int32_t SYS_file_write(int32_t handle, const void* buffer, int32_t count);
/* Reads one line of at most size - 1 bytes into buffer, with its newline if it fits,
 * and a terminator. A longer line comes in pieces. Returns 0 for a line, 1 at the end
 * of the file, -1 on an error. */
KQ_EXPORT int32_t SYS_file_getln(int32_t handle, char* buffer, int32_t size);
/* Writes the text and a newline; 0 done, -1 error. */
KQ_EXPORT int32_t SYS_file_putln(int32_t handle, const char* text);
/* Moves to offset from the start (whence 0), the position (1) or the end (2). */
KQ_EXPORT int32_t SYS_file_seek(int32_t handle, int32_t offset, int32_t whence);
KQ_EXPORT int32_t SYS_file_length(int32_t handle);
KQ_EXPORT int32_t SYS_file_delete(const char* path, int32_t flag);
/* 1 when no file of that name exists (the name is free), 0 when one does. */
KQ_EXPORT int32_t SYS_file_chkfile(const char* path, int32_t flag);
/* Folder checks by flag:
 *   flag 0: the folder of the file path (everything up to its last separator) exists
 *           and is a folder: non-zero when usable, 0 when not (the front end's check
 *           of a chosen file);
 *   other flags: the path itself is a folder: 0 when it exists, the error code when
 *           not (the start-up's check of the product folders). */
KQ_EXPORT int32_t SYS_file_chkdir(const char* path, int32_t flag);
/* state[0] = 1 when the path exists, state[1] = 1 when it is a folder, state[2] the
 * size in bytes (capped at 2^31 - 1). Returns 0, or the error code. */
KQ_EXPORT int32_t SYS_file_stat(const char* path, int32_t flag, int32_t state[4]);
/* Free space of the volume that holds path, in kilobytes (1024 bytes); a path that
 * does not exist is measured on its nearest existing folder of the drive. -1 when the
 * drive itself does not exist or the path is refused. */
KQ_EXPORT double SYS_file_dspace(const char* path, int32_t flag);
/* The current directory in drive form ("C:\WORK"), at most 259 characters. */
KQ_EXPORT int32_t SYS_file_getcwd(char* buffer, int32_t flag);
/* Makes a new work-file name in folder with extension ext (".BFH") and creates the
 * file exclusively (so the name cannot be taken or pre-placed by another); writes
 * the drive-form path to out (room for 260 bytes). 0 done. The file stays mode 0600:
 * the first SYS_file_open of the name takes over the descriptor of its creation, and
 * later opens never create it again and fail unless the name still holds that same
 * file (a file swapped in or a name removed in between is refused with -102). */
KQ_EXPORT int32_t SYS_file_wfname(const char* folder, const char* ext, int32_t flag, char* out);
/* Takes a new name by creating its file exclusively (mode 0600; an existing file or a
 * link at the name is left untouched and gives -102); the first SYS_file_open of the
 * name takes over the descriptor of this creation, as for SYS_file_wfname. 0 done. */
KQ_EXPORT int32_t SYS_file_create(const char* path, int32_t flag);
/* Writes what is buffered for the file through to the disk; 0, or -1. */
KQ_EXPORT int32_t SYS_file_flush(int32_t handle);
/* The Linux path of a drive-form path (the drive map), into out of size bytes; 0, or the
 * SYS error code (out empty). */
KQ_EXPORT int32_t kq_os_linux_path(const char* path, char* out, int32_t size);
KQ_EXPORT int32_t SYS_file_error(void);
/* The raster library's own stream calls, on drive-form paths ("V1:\\RASTER\\SHEET.RST")
 * through the drive map: kq_os_fopen opens with an fopen mode and returns the stream
 * (null on failure, with the code for SYS_file_error); a stream opened for writing is
 * never reached through a link at its name. kq_os_remove and kq_os_rename give 0, or the
 * SYS error code; neither follows a link at either name (the link itself is what they
 * remove or replace). */
KQ_EXPORT FILE* kq_os_fopen(const char* path, const char* mode);
KQ_EXPORT int32_t kq_os_remove(const char* path);
KQ_EXPORT int32_t kq_os_rename(const char* from, const char* to);
/* Sets bit k of the word, counted from the most significant bit (k = 0 is bit 31);
 * value 1 sets, 0 clears; size is the word size in bytes (here 4). */
KQ_EXPORT void SYS_mem_zsetb(void* word, int32_t k, int32_t value, int32_t size);

/* Shift-JIS: 1 when the two bytes at text form a double-byte character. */
KQ_EXPORT int32_t NLS_code_sjischk(const unsigned char* text);

/* 1 when the first four bytes of text (fewer before a NUL) are whole characters:
 * printable single bytes or double-byte pairs (a lead byte at the fourth byte is taken
 * as whole); 0 for a control byte, a byte no character starts with or a lead byte
 * without its trail byte. mode is not used. */
KQ_EXPORT int32_t NLS_code_sbcschk(int32_t mode, const unsigned char* text);
/* 1 when a text element's code (word 1 of its text record) is a double-byte code (10
 * and above), else 0. */
KQ_EXPORT int32_t NLS_code_aspcksgt(int32_t mode, int32_t code);
/* The text kind of sub-type sgt (20: a text the copy leaves out): not defined by this
 * stand-in yet, so in its optional form (kq/export.h); callers ask whether it is there. */
KQ_OPTIONAL int32_t NLS_code_aspstxiu(int32_t sgt);
/* Likewise: the double-byte kind of a text kind, and the sub-type of a text kind. */
KQ_OPTIONAL int32_t NLS_code_aspstxdm(int32_t kind);
KQ_OPTIONAL int32_t NLS_code_asptxsgt(int32_t kind);

/* Re-reads the language parameters after the system file was read again; 0. */
KQ_EXPORT int32_t NLS_ninit_InitialParm(void);

/* The host name, terminated, cut to size - 1 bytes; 0 done, -1 none. */
KQ_EXPORT int32_t SYS_env_gethost(char* buffer, int32_t size);
/* The process id. */
KQ_EXPORT int32_t SYS_proc_getpid(void);
/* Today (flag 1, local time): date[0] the year, date[1] the month, date[2] the day of the
 * year (1-366), date[3] the day of the month. The clock, or KQ_DM_NOW (seconds since
 * 1970) as the drawing manager's dates take it, so runs repeat exactly. 0 done. */
KQ_EXPORT int32_t SYS_env_date(int32_t flag, int32_t date[4]);

/* Host and test set-up of the stand-in. */
/* Sets the product root: drive X is the folder "x" under root. Returns 0. */
KQ_EXPORT int32_t kq_os_set_root(const char* root);
/* A process outside the drafting host (the window front end) speaks Linux paths: with
 * on = 1 a path beginning with "/" is taken as given, not mapped onto a drive. */
KQ_EXPORT void kq_os_set_linux_paths(int32_t on);
KQ_EXPORT const char* kq_os_root(void);
/* Sets the current directory in drive form ("C:\", "D:\WORK"); 0 done, -1 refused. */
KQ_EXPORT int32_t kq_os_set_cwd(const char* drive_path);
/* Closes every open file (a fresh start for a test). */
KQ_EXPORT void kq_os_close_all(void);
/* Number of open files. */
KQ_EXPORT int32_t kq_os_open_count(void);

/* Whole files at Linux paths (drawing files of the drawing manager's volume folders).
 * kq_os_write_new creates the file exclusively (never over an existing file, never
 * through a symbolic link), writes all bytes and syncs them; on any failure the
 * partial file is removed. 0, or the KQ_SYS_ error (also left in SYS_file_error).
 * kq_os_read_whole reads a regular file of at most max bytes (no symbolic link) into a
 * malloc'd buffer the caller frees; 0, or the KQ_SYS_ error (KQ_SYS_EOTHER when the
 * file is longer than max). Both answer an armed failure (kq_fail_next) first. */
KQ_EXPORT int32_t kq_os_write_new(const char* path, const void* data, int32_t length);
KQ_EXPORT int32_t kq_os_read_whole(const char* path, int32_t max, unsigned char** data, int32_t* length);

#endif
