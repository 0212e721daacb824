#pragma once
// Builds databases as older versions of the program left them, from the
// history of the schema: which version brought each table and column, the
// unique key media_items had before version 8, and the first form of the
// media full-text index (display names only) used before version 10. The
// current table definitions minus what a version lacked give that version's
// file, so the upgrade is tested against every step it has to take.
#include "core/database/sql_connection.h"

namespace tavix::test::legacy {

// Version in which a table first existed (1 for the original tables).
int tableIntroducedIn(const QString &table);
// Version in which a column was added (1 for the original columns).
int columnIntroducedIn(const QString &table, const QString &column);

// Creates the tables, full-text objects and user_version of `version` (1..11).
void buildSchema(core::SqlConnection &c, int version);

// Writes a small set of rows that every version can hold (ids chosen so a
// test can check they are kept), using only the columns of that version.
void insertSampleRows(core::SqlConnection &c, int version);

} // namespace tavix::test::legacy
