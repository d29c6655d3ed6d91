#pragma once

namespace qwn {

// Copying an account set from one server to another through a client that holds a connection to
// each: the source hands out a backup of the set in chunks, the target takes them in and, once the
// file is complete and verified, restores the set from it. Both sides name their files
// themselves; no argument names a file. Both need the database login on their session.
namespace TransferMethod {
// (database, offset): offset 0 makes a fresh backup of the set; later calls ask for the chunk at
// the offset that follows the last one. Outputs: 0 the file's size, 1 the chunk's bytes, 2 the
// file's CRC-32 (eight hex digits) with the last chunk, else empty. The file is gone after the last chunk.
inline constexpr char kExport[] = "ExportDatabase";
// (database, "chunk", offset, size, checksum) with the chunk's bytes: offset 0 starts a new file;
// the checksum goes with the last chunk, which the server verifies (size, checksum, one of our
// backups). Output 0: the bytes received so far.
// (database, "restore"): restores the set from the verified file, ending its other sessions.
inline constexpr char kImport[] = "ImportDatabase";
inline constexpr char kChunkAction[] = "chunk";
inline constexpr char kRestoreAction[] = "restore";
} // namespace TransferMethod

// Far below the frame limit of a request. Small chunks copy fastest: a buffer of this size is
// reused by the allocator, while a larger one is mapped afresh for every chunk.
inline constexpr int kTransferChunkSize = 256 * 1024;

} // namespace qwn
