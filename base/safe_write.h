// Writing an output file so that a failed write never destroys what was there.
//
// A regular file (or a new one) is written to a temporary file in its own directory and
// renamed over the target only once every byte is out and the file is closed, so a full disk
// or an error half-way leaves the old content (or nothing) in place. A symlink keeps pointing
// where it did: the file at the end of its chain is the one replaced, or created when its
// folder exists; a chain that leads nowhere writable or round in a circle is refused. Anything
// else (a device, a FIFO, a terminal, /dev/stdout) cannot be replaced by renaming and is
// written in place; its failure is reported like any other, and it is never removed. A name
// of one of this process's descriptors (/dev/stdout, /dev/fd/N) is written through that
// descriptor, and refused when it is closed.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

enum class WriteOutcome {
  Written,
  NotOpened,   // nothing was touched: the target or its temporary file could not be created
  NotWritten,  // the bytes did not all reach the target; a regular target keeps its old content
};

// Calls `body` with an open stream on which it writes the whole content; `body` returns false
// when it gave up. Errors of the stream itself (a short write, a failed flush) are caught here.
// After a failure errno says why (EIO when the body gave up without a system error).
WriteOutcome WriteFileSafely(const std::string& path, const std::function<bool(std::FILE*)>& body);
WriteOutcome WriteFileSafely(const std::string& path, std::string_view bytes);

// Removes the temporary files of the writes under way, for a program that is being ended by a
// signal: it only unlinks, so a signal handler may call it. The interrupted writes must not go
// on afterwards (their renames would fail).
void RemoveTemporaryFilesNow() noexcept;
