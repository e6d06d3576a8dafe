// Drawing manager stand-in: the tables and indexes the layer's files make on first use
// (CREATE ... IF NOT EXISTS) on the embedded store, and which a server's store holds from
// its start (admin::table_definitions). Kept in a file of their own, so that naming them
// pulls nothing else of the layer into a program.
#include "platform/dm/dm_internal.h"

const char* const kqdm::kAplDataTable =
    "CREATE TABLE IF NOT EXISTS apl_data(form INTEGER NOT NULL, k1 INTEGER NOT NULL,"
    " k2 INTEGER NOT NULL, k3 INTEGER NOT NULL, k4 INTEGER NOT NULL, name BLOB NOT NULL,"
    " datakey INTEGER NOT NULL, bytes BLOB NOT NULL,"
    " PRIMARY KEY(form, k1, k2, k3, k4, name, datakey))";

const char* const kqdm::kOsDrawingsTable =
    "CREATE TABLE IF NOT EXISTS os_drawings(n INTEGER PRIMARY KEY, vol_no INTEGER NOT NULL,"
    " path BLOB NOT NULL, file BLOB NOT NULL, UNIQUE(vol_no, path, file))";

const char* const kqdm::kDrawingNamesTable =
    "CREATE TABLE IF NOT EXISTS drawing_names(n INTEGER PRIMARY KEY, vol_no INTEGER NOT NULL,"
    " grp BLOB NOT NULL, usr BLOB NOT NULL, dwg BLOB NOT NULL, UNIQUE(vol_no, grp, usr, dwg))";

const char* const kqdm::kCatalogueJournalTable =
    "CREATE TABLE IF NOT EXISTS catalogue_journal(stamp BLOB PRIMARY KEY, library BLOB NOT NULL, "
    "drawing BLOB NOT NULL, host BLOB NOT NULL, pid INTEGER NOT NULL, started INTEGER NOT NULL, "
    "filed INTEGER NOT NULL DEFAULT 0, restored INTEGER NOT NULL DEFAULT 0)";

// The expressions of the catalogue's indexes; a query names them exactly so that the
// store's planner uses the index.
const char* const kqdm::kCatalogueIndexes =
    "CREATE INDEX IF NOT EXISTS catalogue_parts_key ON catalogue_parts(library, substr(record, 13, 20));"
    "CREATE INDEX IF NOT EXISTS catalogue_parts_number ON catalogue_parts(library, substr(record, 53, 16));"
    "CREATE INDEX IF NOT EXISTS catalogue_parts_damaged ON catalogue_parts(library) "
    "WHERE length(record) <> 340 OR kind NOT IN (11, 21)";
