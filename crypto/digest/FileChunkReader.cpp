/*
 * Delivers a file's first `size` bytes chunk by chunk, either reading each chunk on demand into
 * one buffer or letting a background thread fill a ring of buffers ahead of the consumer. The
 * constructor picks the mode, and Next dispatches on whether that thread is running. In ring mode
 * the consumer and ReadLoop share m_taken, m_published, m_holding, m_failed and m_stop under
 * m_mutex, and wake each other through m_filled and m_freed. A chunk handed out stays valid until
 * the following Next call, which releases its buffer.
 */
#include "crypto/digest/FileChunkReader.h"

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <unistd.h>

namespace dorvane {

bool ReadExactly(int fd, unsigned char* buffer, std::size_t size)
{
    while (size > 0) {
        const ssize_t got = ::read(fd, buffer, size);
        // An interrupted read is retried; a return of zero means the file ended before `size`
        // bytes and counts as failure.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        buffer += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

FileChunkReader::FileChunkReader(int fd, std::int64_t size, bool readAhead)
    : m_fd(fd), m_size(std::max<std::int64_t>(size, 0)),
      m_chunkCount((static_cast<std::uint64_t>(m_size) + kChunkSize - 1) / kChunkSize)
{
    // On-demand reading needs a buffer only as long as the first chunk, since no later chunk is
    // longer.
    const std::size_t firstChunk = m_chunkCount > 0 ? ChunkLength(0) : 0;
    if (readAhead && m_chunkCount > 1) {
        // The ring never holds more buffers than there are chunks.
        for (std::size_t i = 0; i < std::min<std::uint64_t>(kRingSize, m_chunkCount); ++i)
            m_buffers.push_back(std::make_unique<unsigned char[]>(kChunkSize));
        try {
            m_thread = std::thread(&FileChunkReader::ReadLoop, this);
            return;
        } catch (const std::system_error&) {
            // No thread to be had: read on this thread instead.
            m_buffers.resize(1);
        }
    } else if (firstChunk > 0) {
        m_buffers.push_back(std::make_unique<unsigned char[]>(firstChunk));
    }
}

FileChunkReader::~FileChunkReader()
{
    // In on-demand mode there is no thread to stop.
    if (!m_thread.joinable())
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_freed.notify_one();
    m_thread.join();
}

std::size_t FileChunkReader::ChunkLength(std::uint64_t index) const
{
    const std::uint64_t start = index * kChunkSize;
    return static_cast<std::size_t>(std::min<std::uint64_t>(kChunkSize, static_cast<std::uint64_t>(m_size) - start));
}

std::optional<std::span<const unsigned char>> FileChunkReader::Next()
{
    return m_thread.joinable() ? NextFromRing() : NextDirect();
}

std::optional<std::span<const unsigned char>> FileChunkReader::NextDirect()
{
    if (m_failed)
        return std::nullopt;
    if (m_taken == m_chunkCount)
        return std::span<const unsigned char>();
    const std::size_t length = ChunkLength(m_taken);
    if (!ReadExactly(m_fd, m_buffers.front().get(), length)) {
        m_failed = true;
        return std::nullopt;
    }
    ++m_taken;
    return std::span<const unsigned char>(m_buffers.front().get(), length);
}

std::optional<std::span<const unsigned char>> FileChunkReader::NextFromRing()
{
    std::unique_lock lock(m_mutex);
    if (m_holding) {
        // The chunk handed out last time is done with: its buffer may be refilled.
        m_holding = false;
        m_freed.notify_one();
    }
    if (m_taken == m_chunkCount)
        return std::span<const unsigned char>();
    // Waits until the chunk at m_taken is published or the reader has failed.
    m_filled.wait(lock, [this] { return m_published > m_taken || m_failed; });
    // Chunks read before a failure are still delivered; the failure shows
    // when the consumer reaches the chunk that could not be read.
    if (m_published == m_taken)
        return std::nullopt;
    const std::uint64_t index = m_taken++;
    m_holding = true;
    return std::span<const unsigned char>(m_buffers[index % m_buffers.size()].get(), ChunkLength(index));
}

void FileChunkReader::ReadLoop()
{
    const std::size_t ring = m_buffers.size();
    for (std::uint64_t index = 0; index < m_chunkCount; ++index) {
        {
            // The buffer for `index` is free once the consumer has returned
            // the chunk `ring` places before it.
            std::unique_lock lock(m_mutex);
            m_freed.wait(lock, [&] {
                // A held chunk is not yet returned; with four buffers, chunk 5 may be read only
                // once chunk 1 is returned (returned at least 2).
                const std::uint64_t returned = m_taken - (m_holding ? 1 : 0);
                return m_stop || index - returned < ring;
            });
            if (m_stop)
                return;
        }
        const bool ok = ReadExactly(m_fd, m_buffers[index % ring].get(), ChunkLength(index));
        {
            const std::lock_guard lock(m_mutex);
            if (ok)
                ++m_published;
            else
                m_failed = true;
        }
        m_filled.notify_one();
        if (!ok)
            return;
    }
}

} // namespace dorvane
