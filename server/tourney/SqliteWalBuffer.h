#pragma once

namespace tourney {

// The name of a SQLite file layer over the system's default one that gathers the writes of a
// transaction to its write-ahead log and hands them to the system in one call when the
// transaction's last frame is written (SQLite writes each frame's header and page apart, two
// system calls per page). Everything else, the database files and the log's reads, syncs and
// size, goes straight through. Registered on first use; the default layer stays the default.
//
// Nothing is published early: SQLite makes a transaction visible to other connections (the
// log's index header) only after its last frame is written, and that write returns only once
// the gathered frames are in the file, or with the error that stopped them, which fails the
// commit as a direct write would.
const char* walBufferVfsName();

}  // namespace tourney
