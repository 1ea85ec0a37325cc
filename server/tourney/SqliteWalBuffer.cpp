#include "tourney/SqliteWalBuffer.h"

#include <sqlite3.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace tourney {
namespace {

constexpr const char* kVfsName = "tourney-walbuf";
// A frame header of the log: 24 bytes, the database size after the transaction in bytes 4..7
// (zero except in a transaction's last frame). The log's own header (32 bytes) comes first.
constexpr int kFrameHeaderBytes = 24;
constexpr sqlite3_int64 kLogHeaderBytes = 32;
// Written out at this size, whatever the transaction: the default layer takes less than
// 128 KiB per write (SQLite's own writes are a page at most).
constexpr sqlite3_int64 kMaxGathered = 64 << 10;

sqlite3_vfs* base = nullptr;
sqlite3_vfs vfs;

struct File {
    sqlite3_file self;    // what SQLite sees
    sqlite3_file* inner;  // the default layer's file, in the same allocation
    bool isLog;
    bool lastFrame;  // the frame header just gathered ends a transaction
    char* bytes;     // gathered log writes: the file's bytes [start, start + size)
    sqlite3_int64 start;
    sqlite3_int64 size;
    sqlite3_int64 capacity;
    sqlite3_int64 end;  // where the last write ended
};

constexpr std::size_t kInnerOffset =
    (sizeof(File) + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);

File* of(sqlite3_file* f) {
    return reinterpret_cast<File*>(f);
}
const sqlite3_io_methods& inner(File* f) {
    return *f->inner->pMethods;
}

int writeOut(File* f) {
    if (f->size == 0) return SQLITE_OK;
    const int rc = inner(f).xWrite(f->inner, f->bytes, static_cast<int>(f->size), f->start);
    f->size = 0;
    return rc;
}

// Everything but a write sees the log as it would be without gathering.
int writeOutFirst(sqlite3_file* pf) {
    File* f = of(pf);
    return f->isLog ? writeOut(f) : SQLITE_OK;
}

// Only appends are gathered: a write that continues the gathered bytes, or the last write
// when nothing is gathered. Anything else (the log's header, a frame written again, SQLite
// rewriting checksums after a transaction's last frame) goes out at once, after what is
// gathered, so that nothing is left gathered once a transaction's last frame is out.
int gather(File* f, const void* p, int n, sqlite3_int64 offset) {
    const bool appends =
        f->size > 0 ? offset == f->start + f->size : offset == f->end && offset >= kLogHeaderBytes;
    if (f->size > 0 && (!appends || f->size + n > kMaxGathered))
        if (const int rc = writeOut(f); rc != SQLITE_OK) return rc;
    if (appends && f->size + n > f->capacity) {
        char* more = static_cast<char*>(std::realloc(f->bytes, static_cast<std::size_t>(kMaxGathered)));
        if (more) {
            f->bytes = more;
            f->capacity = kMaxGathered;
        }
    }
    if (!appends || f->size + n > f->capacity) return inner(f).xWrite(f->inner, p, n, offset);
    if (f->size == 0) f->start = offset;
    std::memcpy(f->bytes + f->size, p, static_cast<std::size_t>(n));
    f->size += n;
    return SQLITE_OK;
}

int xClose(sqlite3_file* pf) {
    File* f = of(pf);
    const int flushed = writeOutFirst(pf);
    const int rc = inner(f).xClose(f->inner);
    std::free(f->bytes);
    f->bytes = nullptr;
    return flushed != SQLITE_OK ? flushed : rc;
}

int xRead(sqlite3_file* pf, void* p, int n, sqlite3_int64 offset) {
    if (const int rc = writeOutFirst(pf); rc != SQLITE_OK) return rc;
    return inner(of(pf)).xRead(of(pf)->inner, p, n, offset);
}

int xWrite(sqlite3_file* pf, const void* p, int n, sqlite3_int64 offset) {
    File* f = of(pf);
    if (!f->isLog) return inner(f).xWrite(f->inner, p, n, offset);
    const bool frameHeader = n == kFrameHeaderBytes && offset >= kLogHeaderBytes;
    const bool endsTransaction = f->lastFrame && !frameHeader;
    f->lastFrame = false;
    if (const int rc = gather(f, p, n, offset); rc != SQLITE_OK) {
        f->size = 0;
        f->end = 0;
        return rc;
    }
    f->end = offset + n;
    if (frameHeader) {
        const auto* b = static_cast<const unsigned char*>(p);
        f->lastFrame = (b[4] | b[5] | b[6] | b[7]) != 0;
        return SQLITE_OK;
    }
    // The page of a transaction's last frame: the whole transaction goes out now, before
    // SQLite makes it visible.
    return endsTransaction ? writeOut(f) : SQLITE_OK;
}

int xTruncate(sqlite3_file* pf, sqlite3_int64 size) {
    if (const int rc = writeOutFirst(pf); rc != SQLITE_OK) return rc;
    return inner(of(pf)).xTruncate(of(pf)->inner, size);
}

int xSync(sqlite3_file* pf, int flags) {
    if (const int rc = writeOutFirst(pf); rc != SQLITE_OK) return rc;
    return inner(of(pf)).xSync(of(pf)->inner, flags);
}

int xFileSize(sqlite3_file* pf, sqlite3_int64* size) {
    if (const int rc = writeOutFirst(pf); rc != SQLITE_OK) return rc;
    return inner(of(pf)).xFileSize(of(pf)->inner, size);
}

int xLock(sqlite3_file* pf, int level) {
    return inner(of(pf)).xLock(of(pf)->inner, level);
}
int xUnlock(sqlite3_file* pf, int level) {
    return inner(of(pf)).xUnlock(of(pf)->inner, level);
}
int xCheckReservedLock(sqlite3_file* pf, int* out) {
    return inner(of(pf)).xCheckReservedLock(of(pf)->inner, out);
}

int xFileControl(sqlite3_file* pf, int op, void* arg) {
    if (const int rc = writeOutFirst(pf); rc != SQLITE_OK) return rc;
    return inner(of(pf)).xFileControl(of(pf)->inner, op, arg);
}

int xSectorSize(sqlite3_file* pf) {
    return inner(of(pf)).xSectorSize(of(pf)->inner);
}
int xDeviceCharacteristics(sqlite3_file* pf) {
    return inner(of(pf)).xDeviceCharacteristics(of(pf)->inner);
}

int xShmMap(sqlite3_file* pf, int region, int size, int extend, void volatile** out) {
    File* f = of(pf);
    if (inner(f).iVersion < 2 || !inner(f).xShmMap) return SQLITE_IOERR_SHMMAP;
    return inner(f).xShmMap(f->inner, region, size, extend, out);
}
int xShmLock(sqlite3_file* pf, int offset, int n, int flags) {
    return inner(of(pf)).xShmLock(of(pf)->inner, offset, n, flags);
}
void xShmBarrier(sqlite3_file* pf) {
    inner(of(pf)).xShmBarrier(of(pf)->inner);
}
int xShmUnmap(sqlite3_file* pf, int deleteFlag) {
    return inner(of(pf)).xShmUnmap(of(pf)->inner, deleteFlag);
}

int xFetch(sqlite3_file* pf, sqlite3_int64 offset, int n, void** out) {
    File* f = of(pf);
    if (inner(f).iVersion < 3 || !inner(f).xFetch) {
        *out = nullptr;
        return SQLITE_OK;
    }
    if (const int rc = writeOutFirst(pf); rc != SQLITE_OK) return rc;
    return inner(f).xFetch(f->inner, offset, n, out);
}
int xUnfetch(sqlite3_file* pf, sqlite3_int64 offset, void* p) {
    File* f = of(pf);
    if (inner(f).iVersion < 3 || !inner(f).xUnfetch) return SQLITE_OK;
    return inner(f).xUnfetch(f->inner, offset, p);
}

const sqlite3_io_methods methods = {3,
                                    xClose,
                                    xRead,
                                    xWrite,
                                    xTruncate,
                                    xSync,
                                    xFileSize,
                                    xLock,
                                    xUnlock,
                                    xCheckReservedLock,
                                    xFileControl,
                                    xSectorSize,
                                    xDeviceCharacteristics,
                                    xShmMap,
                                    xShmLock,
                                    xShmBarrier,
                                    xShmUnmap,
                                    xFetch,
                                    xUnfetch};

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* pf, int flags, int* outFlags) {
    File* f = of(pf);
    std::memset(f, 0, sizeof(File));
    f->inner = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(pf) + kInnerOffset);
    const int rc = base->xOpen(base, name, f->inner, flags, outFlags);
    // SQLite closes a file whose methods are set, also after a failed open.
    f->self.pMethods = f->inner->pMethods ? &methods : nullptr;
    f->isLog = (flags & SQLITE_OPEN_WAL) != 0;
    return rc;
}

// The rest is the default layer's.
int xDelete(sqlite3_vfs*, const char* name, int syncDir) {
    return base->xDelete(base, name, syncDir);
}
int xAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return base->xAccess(base, name, flags, out);
}
int xFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return base->xFullPathname(base, name, n, out);
}
void* xDlOpen(sqlite3_vfs*, const char* name) {
    return base->xDlOpen(base, name);
}
void xDlError(sqlite3_vfs*, int n, char* out) {
    base->xDlError(base, n, out);
}
void (*xDlSym(sqlite3_vfs*, void* h, const char* sym))(void) {
    return base->xDlSym(base, h, sym);
}
void xDlClose(sqlite3_vfs*, void* h) {
    base->xDlClose(base, h);
}
int xRandomness(sqlite3_vfs*, int n, char* out) {
    return base->xRandomness(base, n, out);
}
int xSleep(sqlite3_vfs*, int us) {
    return base->xSleep(base, us);
}
int xCurrentTime(sqlite3_vfs*, double* out) {
    return base->xCurrentTime(base, out);
}
int xGetLastError(sqlite3_vfs*, int n, char* out) {
    return base->xGetLastError(base, n, out);
}
int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return base->xCurrentTimeInt64(base, out);
}

}  // namespace

const char* walBufferVfsName() {
    static std::once_flag once;
    std::call_once(once, [] {
        base = sqlite3_vfs_find(nullptr);
        if (!base) return;
        vfs = sqlite3_vfs{};
        vfs.iVersion = 2;
        vfs.szOsFile = static_cast<int>(kInnerOffset) + base->szOsFile;
        vfs.mxPathname = base->mxPathname;
        vfs.zName = kVfsName;
        vfs.xOpen = xOpen;
        vfs.xDelete = xDelete;
        vfs.xAccess = xAccess;
        vfs.xFullPathname = xFullPathname;
        vfs.xDlOpen = xDlOpen;
        vfs.xDlError = xDlError;
        vfs.xDlSym = xDlSym;
        vfs.xDlClose = xDlClose;
        vfs.xRandomness = xRandomness;
        vfs.xSleep = xSleep;
        vfs.xCurrentTime = xCurrentTime;
        vfs.xGetLastError = xGetLastError;
        vfs.xCurrentTimeInt64 = base->iVersion >= 2 && base->xCurrentTimeInt64 ? xCurrentTimeInt64 : nullptr;
        if (sqlite3_vfs_register(&vfs, 0) != SQLITE_OK) base = nullptr;
    });
    return base ? kVfsName : nullptr;
}

}  // namespace tourney
