/*
 * Collects each path and its terminator in m_buffer and writes them to stdout when the terminal is
 * live or 64 KiB are gathered; Flush keeps only the first error but still clears the buffer.
 */
#include "cli/PathOutput.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace dorvane::cli {

TPathOutput::TPathOutput(char terminator) : m_terminator(terminator), m_live(isatty(STDOUT_FILENO) == 1)
{
    m_buffer.reserve(kBufferSize + 4096);
}

TPathOutput::~TPathOutput()
{
    (void)Flush();
}

void TPathOutput::Print(std::string_view path)
{
    m_buffer.append(path);
    m_buffer.push_back(m_terminator);
    if (m_live || m_buffer.size() >= kBufferSize)
        (void)Flush();
}

bool TPathOutput::Flush()
{
    // Reset so that a stale errno is not taken as the cause of this write's failure.
    errno = 0;
    if (!m_buffer.empty()) {
        if (std::fwrite(m_buffer.data(), 1, m_buffer.size(), stdout) != m_buffer.size() && m_error == 0)
            m_error = errno != 0 ? errno : EIO;
        m_buffer.clear();
    }
    if (std::fflush(stdout) != 0 && m_error == 0)
        m_error = errno != 0 ? errno : EIO;
    return m_error == 0;
}

} // namespace dorvane::cli
