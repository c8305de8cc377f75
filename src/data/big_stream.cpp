/*
 * Implements the big stream family. The file stream opens segment files in order until one is
 * missing, keeping a host file and a size for each. Reads and writes find a segment by dividing
 * the position by kSegmentSize, never cross a boundary in one host call, and create missing
 * segments on demand. Memory and resource streams forward to a TMemoryStream or a
 * TFileWindowStream and copy through StreamCopy. TTpBuffBigStream refills a buffer from its source
 * and gives back the unread bytes when destroyed; TRangeStream clamps seeks and reads to its
 * window on the big stream it owns.
 */
#include "data/big_stream.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "common/cp932.h"
#include "common/error.h"
#include "platform/host_files.h"
#include "platform/pe_resources.h"

namespace mira {

// ---- TTpBigFileStream ----

std::string TTpBigFileStream::SegmentName(std::string_view file_name, int index) {
  // Segment 0 is the name unchanged.
  if (index == 0) return std::string(file_name);
  size_t dot = LastDelimiter(file_name, '.');
  // The position just past the last separator of either kind, 0 without one, so a dot in a folder
  // name is not taken as the extension's.
  size_t slash = std::max(LastDelimiter(file_name, '\\') + 1, LastDelimiter(file_name, '/') + 1);
  if (dot == std::string_view::npos || (slash != 0 && dot < slash)) dot = file_name.size();
  // Three zero-padded digits replace the extension: ("dir.x/game.dat", 2) and ("dir.x/game", 2)
  // both give "dir.x/game.002".
  return Format("%.*s.%.3d", int(dot), file_name.data(), index);
}

TTpBigFileStream::TTpBigFileStream(std::string_view file_name, uint16_t mode) : file_name_(file_name), mode_(mode) {
  // fmCreate is not masked like an open mode. Any access other than read or read-write deletes the
  // existing segments in order until a delete fails, so a new file never continues into old
  // segments.
  int access = mode == fmCreate ? -1 : (mode & 0xF);
  if (access == fmOpenRead || access == fmOpenReadWrite) {
    auto how = access == fmOpenRead ? platform::OpenAccess::Read : platform::OpenAccess::ReadWrite;
    for (int i = 0;; ++i) {
      platform::HostFile f;
      // Stops at the first segment that will not open; segments after a gap are not seen.
      if (!f.Open(SegmentName(file_name, i), how)) break;
      sizes_.push_back(f.Size());
      segments_.push_back(std::move(f));
    }
  } else {
    for (int i = 0; platform::DeleteHostFile(SegmentName(file_name, i)); ++i) {
    }
  }
}

TTpBigFileStream::~TTpBigFileStream() {
  // Only a writable stream has data to flush.
  if (Writing())
    for (auto& f : segments_) f.Flush();
}

bool TTpBigFileStream::Writing() const {
  int access = mode_ == fmCreate ? -1 : (mode_ & 0xF);
  return access != fmOpenRead;
}

int64_t TTpBigFileStream::GetSize() {
  int64_t size = 0;
  for (int64_t s : sizes_) size += s;
  return size;
}

void TTpBigFileStream::SetPosition(int64_t p) {
  int64_t size = GetSize();
  // Clamped to 0..size, so a write never starts past the end and leaves a gap.
  position_ = p < 0 ? 0 : (p > size ? size : p);
}

int64_t TTpBigFileStream::Read(void* buffer, int64_t count) {
  int64_t done = 0;
  auto* out = static_cast<uint8_t*>(buffer);
  while (count > 0) {
    // Position 1 GiB + 10 falls in segment 1 at offset 10.
    size_t seg = size_t(position_ / kSegmentSize);
    if (seg >= segments_.size()) break;
    int64_t seg_pos = position_ % kSegmentSize;
    int64_t avail = sizes_[seg] - seg_pos;
    int64_t n = std::min(avail, count);
    // Zero at the end of the last segment, or of a shorter segment before it.
    if (n <= 0) break;
    int64_t got = segments_[seg].ReadAt(seg_pos, out + done, n);
    position_ += got;
    done += got;
    count -= got;
    // A short host read ends the whole read.
    if (got < n) break;
  }
  return done;
}

platform::HostFile& TTpBigFileStream::SegmentForWrite(int index) {
  // Creates every missing segment up to index in order, so the names stay consecutive; a failed
  // Create still takes its place.
  while (int(segments_.size()) <= index) {
    platform::HostFile f;
    f.Create(SegmentName(file_name_, int(segments_.size())));  // an invalid handle moves no bytes
    segments_.push_back(std::move(f));
    sizes_.push_back(0);
  }
  return segments_[size_t(index)];
}

int64_t TTpBigFileStream::Write(const void* buffer, int64_t count) {
  int64_t done = 0;
  auto* in = static_cast<const uint8_t*>(buffer);
  while (count > 0) {
    int64_t seg_pos = position_ % kSegmentSize;
    // Only up to the segment's end: position kSegmentSize-4 with count 10 writes 4 bytes to
    // segment 0, then 6 at offset 0 of segment 1.
    int64_t n = std::min(kSegmentSize - seg_pos, count);
    size_t seg = size_t(position_ / kSegmentSize);
    int64_t put = SegmentForWrite(int(seg)).WriteAt(seg_pos, in + done, n);
    // Sizes only grow; overwriting inside a segment keeps them.
    sizes_[seg] = std::max(sizes_[seg], seg_pos + put);
    position_ += put;
    done += put;
    count -= put;
    if (put < n) break;  // a segment that cannot take the bytes ends the write
  }
  return done;
}

int64_t TTpBigFileStream::CopyFromBig(TTpBigStream& source, int64_t count) {
  if (count == 0) {
    source.SetPosition(0);
    count = source.GetSize();
  }
  // Through a buffer whose chunks never cross a segment boundary of either stream.
  std::vector<uint8_t> buf(size_t(std::min<int64_t>(copy_buffer_size_, std::max<int64_t>(count, 1))));
  auto* src_file = dynamic_cast<TTpBigFileStream*>(&source);
  int64_t done = 0;
  while (count > 0) {
    int64_t n = std::min<int64_t>(int64_t(buf.size()), count);
    n = std::min(n, kSegmentSize - position_ % kSegmentSize);
    // Only when the source is a file stream too can its segment boundary be known.
    if (src_file) n = std::min(n, kSegmentSize - src_file->position_ % kSegmentSize);
    int64_t got = source.Read(buf.data(), n);
    if (got <= 0) break;
    int64_t put = Write(buf.data(), got);
    done += put;
    // Counted by bytes read; a short write ends the loop below.
    count -= got;
    if (put < got) break;
  }
  return done;
}

int64_t TTpBigFileStream::CopyFrom(TStream& source, int64_t count) {
  if (count == 0) {
    source.SetPosition(0);
    count = source.GetSize();
  }
  int64_t done = 0;
  while (count > 0) {
    // Writes straight to the segment's host file, one segment per pass of the outer loop.
    int64_t n = std::min(count, kSegmentSize - position_ % kSegmentSize);
    platform::HostFile& seg = SegmentForWrite(int(position_ / kSegmentSize));
    // Sized for this pass, at most copy_buffer_size_, and allocated again for each segment.
    std::vector<uint8_t> buf(size_t(std::min<int64_t>(n, copy_buffer_size_)));
    int64_t moved = 0;
    while (moved < n) {
      int64_t got = source.Read(buf.data(), std::min<int64_t>(int64_t(buf.size()), n - moved));
      if (got <= 0) break;
      int64_t put = seg.WriteAt(position_ % kSegmentSize, buf.data(), got);
      size_t index = size_t(position_ / kSegmentSize);
      sizes_[index] = std::max(sizes_[index], position_ % kSegmentSize + put);
      position_ += put;
      moved += put;
      if (put < got) break;
    }
    done += moved;
    count -= moved;
    // A short source or a short write stops the copy.
    if (moved < n) break;
  }
  return done;
}

int64_t TTpBigFileStream::CopyTo(TStream& destination, int64_t count) {
  if (count == 0) {
    // A count of 0 rewinds this stream and copies all of it.
    position_ = 0;
    count = GetSize();
  }
  std::vector<uint8_t> buf(size_t(std::min<int64_t>(copy_buffer_size_, std::max<int64_t>(count, 1))));
  int64_t done = 0;
  while (count > 0) {
    int64_t got = Read(buf.data(), std::min<int64_t>(int64_t(buf.size()), count));
    if (got <= 0) break;  // after the last existing segment
    int64_t put = destination.Write(buf.data(), got);
    done += put;
    count -= got;
    if (put < got) break;
  }
  return done;
}

// ---- TTpBigMemoryStream ----

int64_t TTpBigMemoryStream::CopyFromBig(TTpBigStream& source, int64_t count) {
  auto* src = dynamic_cast<TTpBigMemoryStream*>(&source);
  // Only another memory stream can be copied from; any other source copies 0 bytes.
  if (!src) return 0;
  return StreamCopy(memory_, src->memory_, count);
}

int64_t TTpBigMemoryStream::CopyFrom(TStream& source, int64_t count) { return StreamCopy(memory_, source, count); }

int64_t TTpBigMemoryStream::CopyTo(TStream& destination, int64_t count) {
  return StreamCopy(destination, memory_, count);
}

// ---- TFileWindowStream / TTpBigResourceStream ----

int64_t TFileWindowStream::Read(void* buffer, int64_t count) {
  // Reads are bounded by the window's size, whatever the host file holds after it.
  int64_t left = size_ - position_;
  if (count <= 0 || left <= 0) return 0;
  int64_t got = file_.ReadAt(offset_ + position_, buffer, std::min(count, left));
  position_ += got;
  return got;
}

int64_t TFileWindowStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t base = origin == TSeekOrigin::Beginning ? 0 : origin == TSeekOrigin::Current ? position_ : size_;
  // Clamped to 0..size, so seeking outside the window stops at its edges.
  position_ = std::clamp<int64_t>(base + offset, 0, size_);
  return position_;
}

namespace {
TFileWindowStream OpenResourceWindow(std::string_view module_file, std::string_view name, std::string_view type) {
  platform::HostFile f;
  std::string host = platform::ResolveExisting(module_file);
  platform::PeResourceLocation where;
  if (host.empty() || !platform::FindPeResource(host, name, type, where) ||
      !f.OpenHost(host, platform::OpenAccess::Read, false))
    return TFileWindowStream(platform::HostFile(), 0, 0);
  return TFileWindowStream(std::move(f), where.offset, where.size);
}
}  // namespace

TTpBigResourceStream::TTpBigResourceStream(std::string_view module_file, std::string_view resource_name,
                                           std::string_view resource_type)
    : resource_name_(resource_name),
      resource_type_(resource_type),
      window_(OpenResourceWindow(module_file, resource_name, resource_type)) {}

// A resource cannot be written, so nothing is copied into it.
int64_t TTpBigResourceStream::CopyFromBig(TTpBigStream&, int64_t) { return 0; }  // read-only

int64_t TTpBigResourceStream::CopyTo(TStream& destination, int64_t count) {
  return StreamCopy(destination, window_, count);
}

// ---- TTpBuffBigStream ----

TTpBuffBigStream::~TTpBuffBigStream() {
  // The source was read ahead by whole chunks; moving it back by the unread bytes leaves it just
  // after the last byte handed out.
  size_t unread = buffer_.size() - used_;
  if (unread > 0) source_.SetPosition(source_.GetPosition() - int64_t(unread));
}

int64_t TTpBuffBigStream::Read(void* buffer, int64_t count) {
  int64_t done = 0;
  auto* out = static_cast<uint8_t*>(buffer);
  while (count > 0) {
    if (used_ >= buffer_.size()) {
      // At most one chunk, and no more than the source has left.
      int64_t n = std::min<int64_t>(kChunkSize, source_.Remaining());
      buffer_.resize(size_t(n));
      // Shrunk to what the read actually returned, so a short read cannot hand out stale bytes.
      buffer_.resize(size_t(n > 0 ? source_.Read(buffer_.data(), n) : 0));
      used_ = 0;
      if (buffer_.empty()) break;  // the source is at its end
    }
    int64_t n = std::min<int64_t>(count, int64_t(buffer_.size() - used_));
    std::memcpy(out + done, buffer_.data() + used_, size_t(n));
    used_ += size_t(n);
    done += n;
    count -= n;
  }
  return done;
}

// ---- TRangeStream ----

TRangeStream::TRangeStream(std::unique_ptr<TTpBigStream> big, int64_t length, int64_t offset, bool exact_length)
    : big_(std::move(big)), offset_(offset), length_(length) {
  // Length 0 without exact_length takes the big stream's whole size.
  if (length_ == 0 && !exact_length) length_ = big_->GetSize();
  // Positioned at the offset here, so the first Read starts at the window's start.
  big_->SetPosition(offset_);
}

int64_t TRangeStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t target = origin == TSeekOrigin::Beginning ? offset_ + offset
                   : origin == TSeekOrigin::Current ? big_->GetPosition() + offset
                                                    : offset_ + length_ + offset;
  // Kept inside the window, and returned relative to the offset.
  target = std::clamp(target, offset_, offset_ + length_);
  big_->SetPosition(target);
  return big_->GetPosition() - offset_;
}

int64_t TRangeStream::Read(void* buffer, int64_t count) {
  // Bytes left before the window's end; none once the big stream is past it.
  int64_t limit = offset_ + length_ - big_->GetPosition();
  if (limit <= 0 || count <= 0) return 0;
  return big_->Read(buffer, std::min(count, limit));
}

TFileRangeStream::TFileRangeStream(std::string_view file_name, int64_t length, int64_t offset, bool exact_length)
    : TRangeStream(std::make_unique<TTpBigFileStream>(file_name, fmOpenRead | fmShareDenyWrite), length, offset,
                   exact_length) {}

TResourceRangeStream::TResourceRangeStream(std::string_view module_file, std::string_view resource_name,
                                           int64_t length, int64_t offset, std::string_view resource_type)
    : TRangeStream(std::make_unique<TTpBigResourceStream>(module_file, resource_name, resource_type), length,
                   offset) {}

// ---- StreamCopy ----

int64_t StreamCopy(TStream& destination, TStream& source, int64_t count) {
  if (count == 0) {
    source.SetPosition(0);
    count = source.GetSize();
  }
  if (count <= 0) return 0;
  // A memory source is written straight from its memory, with no buffer.
  if (auto* mem = dynamic_cast<TMemoryStream*>(&source)) {
    // Straight from the source's memory, no intermediate buffer.
    int64_t pos = mem->GetPosition();
    // Limited to the bytes after the source's position; the position then advances by what was
    // written.
    int64_t n = std::min(count, std::max<int64_t>(mem->GetSize() - pos, 0));
    int64_t put = n > 0 ? destination.Write(mem->Memory() + pos, n) : 0;
    mem->SetPosition(pos + put);
    return put;
  }
  // Up to 10 MiB, shrinking by 1 MiB after each failed allocation: for a count of 2.5 MiB it tries
  // 2.5, then 1.5, then 0.5 MiB, then throws.
  int64_t size = std::min<int64_t>(count, 10 * 1024 * 1024);
  std::unique_ptr<uint8_t[]> buf;
  while (!buf) {
    buf.reset(new (std::nothrow) uint8_t[size_t(size)]);
    if (!buf) {
      size -= 1024 * 1024;
      if (size <= 0) throw std::bad_alloc();
    }
  }
  int64_t done = 0;
  while (count > 0) {
    int64_t got = source.Read(buf.get(), std::min(size, count));
    if (got <= 0) break;
    int64_t put = destination.Write(buf.get(), got);
    done += put;
    // Counted by bytes read; a short write stops the copy.
    count -= got;
    if (put < got) break;
  }
  return done;
}

}  // namespace mira
