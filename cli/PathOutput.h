#pragma once
// Paths printed on standard output, one per line (or NUL-terminated).
// Into a file or a pipe they are gathered in a large buffer and written in
// few system calls; on a terminal each line is shown as soon as it is found.

#include <cstddef>
#include <string>
#include <string_view>

namespace dorvane::cli {

class TPathOutput final {
public:
    explicit TPathOutput(char terminator);
    ~TPathOutput();
    TPathOutput(const TPathOutput&) = delete;
    TPathOutput& operator=(const TPathOutput&) = delete;

    // True when standard output is a terminal: the caller has to take a
    // progress line on the same screen away before printing.
    bool Live() const { return m_live; }

    void Print(std::string_view path);
    // Writes out what is gathered. False once standard output failed (a full
    // disk, a closed pipe with SIGPIPE ignored); Error() tells why.
    bool Flush();
    int Error() const { return m_error; }

private:
    static constexpr std::size_t kBufferSize = 64 * 1024;

    char m_terminator;
    bool m_live;
    int m_error = 0;
    std::string m_buffer;
};

} // namespace dorvane::cli
