#pragma once
// Reads exactly a given number of bytes of an open file, from its current
// offset, in chunks for a consumer such as a digest.
//
// Copying a page-cached file out of the kernel costs a noticeable share of the
// time a fast digest needs. With read-ahead on, a second thread does that copy
// into a small ring of buffers while the caller's thread digests the chunk it
// holds. That pays only where the copy really runs beside the digest at full
// speed; on virtual two-core machines it did not (see FileDigestWithReadAhead).
// Small files are always read on the caller's thread: starting a thread costs
// more than it could save there.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

namespace dorvane {

class FileChunkReader final {
public:
    // Files up to this size are read without a read-ahead thread.
    static constexpr std::int64_t kReadAheadThreshold = std::int64_t(1) << 20;
    // Chunk size: a multiple of the digest's 8192-byte blocks, small enough
    // that the buffers in flight stay in the second-level caches.
    static constexpr std::size_t kChunkSize = std::size_t(256) << 10;
    // Buffers of the ring: one held by the consumer, the others being filled.
    static constexpr std::size_t kRingSize = 4;

    // `fd` stays owned by the caller and must outlive the reader. With
    // `readAhead` false (or when no thread can be started) every chunk is
    // read when asked for.
    FileChunkReader(int fd, std::int64_t size, bool readAhead);
    // Stops the read-ahead thread and waits for it (at most one read in flight).
    ~FileChunkReader();
    FileChunkReader(const FileChunkReader&) = delete;
    FileChunkReader& operator=(const FileChunkReader&) = delete;

    // The next chunk, valid until the next call; an empty span once `size`
    // bytes have been delivered; nullopt when a read fails or the file ends
    // early (and from then on).
    std::optional<std::span<const unsigned char>> Next();

    bool readsAhead() const { return m_thread.joinable(); }

private:
    std::size_t ChunkLength(std::uint64_t index) const;
    std::optional<std::span<const unsigned char>> NextDirect();
    std::optional<std::span<const unsigned char>> NextFromRing();
    void ReadLoop();

    const int m_fd;
    const std::int64_t m_size;
    const std::uint64_t m_chunkCount;
    std::vector<std::unique_ptr<unsigned char[]>> m_buffers;

    std::mutex m_mutex;
    std::condition_variable m_filled; // the reader published a chunk or failed
    std::condition_variable m_freed;  // the consumer returned a buffer or stops
    std::uint64_t m_published = 0;    // chunks read into the ring so far
    std::uint64_t m_taken = 0;        // chunks handed to the consumer so far
    bool m_holding = false;           // the consumer holds chunk m_taken - 1
    bool m_failed = false;
    bool m_stop = false;
    std::thread m_thread;
};

// Reads `size` bytes into `buffer`, retrying short reads and interruptions.
// False on a read error or an end of file before `size` bytes.
bool ReadExactly(int fd, unsigned char* buffer, std::size_t size);

} // namespace dorvane
