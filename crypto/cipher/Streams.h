#pragma once
// Minimal byte streams for the protection framework's stream and file coding.
// A stream has one position; CodeStream keeps its own read and write positions
// so that one stream can be both source and destination.

#include <cstdint>
#include <string>
#include <vector>

namespace dorvane {

class TStream {
public:
    virtual ~TStream() = default;
    // Reads up to size bytes at the position; returns the count read, -1 on error.
    virtual std::int64_t Read(void* data, std::int64_t size) = 0;
    // Writes size bytes at the position; returns the count written, -1 on error.
    virtual std::int64_t Write(const void* data, std::int64_t size) = 0;
    virtual bool Seek(std::int64_t position) = 0;
    virtual std::int64_t Position() const = 0;
    virtual std::int64_t Size() const = 0;
    // Cuts the stream at the position.
    virtual bool Truncate() = 0;
};

class TMemoryStream final : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::string bytes) : m_data(bytes.begin(), bytes.end()) {}
    std::int64_t Read(void* data, std::int64_t size) override;
    std::int64_t Write(const void* data, std::int64_t size) override;
    bool Seek(std::int64_t position) override;
    std::int64_t Position() const override { return m_position; }
    std::int64_t Size() const override { return static_cast<std::int64_t>(m_data.size()); }
    bool Truncate() override;
    std::string Bytes() const { return std::string(m_data.begin(), m_data.end()); }

private:
    std::vector<std::uint8_t> m_data;
    std::int64_t m_position = 0;
};

class TFileStream final : public TStream {
public:
    enum class OpenMode { Read, ReadWrite, Create };
    // Check IsOpen() afterwards; Create makes a new empty file (mode 0600
    // before umask) and refuses to overwrite an existing one.
    TFileStream(const std::string& path, OpenMode mode);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    std::int64_t Read(void* data, std::int64_t size) override;
    std::int64_t Write(const void* data, std::int64_t size) override;
    bool Seek(std::int64_t position) override;
    std::int64_t Position() const override { return m_position; }
    std::int64_t Size() const override;
    bool Truncate() override;
    // Flushes the file to disk.
    bool Sync();

private:
    int m_fd = -1;
    std::int64_t m_position = 0;
};

} // namespace dorvane
