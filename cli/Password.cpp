/*
 * Gets the password from one of three sources: the first line of a file, the first line on a given
 * descriptor, or the controlling terminal with echo off. Each command's option loop records
 * --password-file and --password-fd into a TPasswordSource through TakePasswordOption, and then
 * calls ReadPassword. ReadPassword refuses both sources at once. For encryption it asks twice on
 * the terminal and then refuses an empty or non-UTF-8 password. Only the terminal prompt watches
 * for interrupts: it polls and returns nothing once a stop is requested.
 */
#include "cli/Password.h"

#include "cli/Interrupt.h"
#include "cli/OptionParser.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string_view>
#include <termios.h>
#include <unistd.h>

namespace dorvane::cli {

namespace {

// Longest line taken from a file or descriptor: a password, not a data file.
constexpr std::size_t kMaximumLine = 4096;

// Owns a descriptor and closes it on scope exit, including the paths that throw EUsageError after
// opening; a negative value, as a failed open gives, is never closed.
class TFd final {
public:
    explicit TFd(int fd) : m_fd(fd) {}
    ~TFd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

// Removes one trailing '\n' and then one '\r', so "pw\r\n" gives "pw". Any other trailing
// whitespace stays part of the password.
std::string StripLineEnd(std::string line)
{
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

// Reads one line (up to '\n' or the end) byte by byte, so that nothing after
// the line is consumed from a shared descriptor.
std::string ReadLine(int fd, const std::string& what)
{
    std::string line;
    char c = 0;
    for (;;) {
        // EINTR retries the read. End of input ends the line, so a file without a final newline
        // still yields its text, and an empty file gives an empty password.
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw EUsageError("cannot read the password from " + what + ": " + std::strerror(errno));
        if (n == 0 || c == '\n')
            break;
        // The check comes before appending, so a line of exactly 4096 bytes is accepted and a
        // 4097th byte refuses it.
        if (line.size() >= kMaximumLine)
            throw EUsageError("the password in " + what + " is too long");
        line += c;
    }
    return StripLineEnd(std::move(line));
}

// Echo is switched off for the life of this object and restored on every path.
class TEchoOff final {
public:
    // When fd is no terminal, tcgetattr fails, echo is left as it is, and m_active stays false, so
    // there is nothing to restore.
    explicit TEchoOff(int fd) : m_fd(fd)
    {
        if (tcgetattr(fd, &m_saved) != 0)
            return;
        termios quiet = m_saved;
        // ECHONL is cleared too, so Enter echoes no newline; Prompt writes that newline itself.
        // ICANON keeps line editing, so input is delivered a line at a time.
        quiet.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHONL));
        quiet.c_lflag |= ICANON;
        m_active = tcsetattr(fd, TCSANOW, &quiet) == 0;
    }
    ~TEchoOff()
    {
        if (m_active)
            tcsetattr(m_fd, TCSADRAIN, &m_saved);
    }
    TEchoOff(const TEchoOff&) = delete;
    TEchoOff& operator=(const TEchoOff&) = delete;

private:
    int m_fd;
    termios m_saved = {};
    bool m_active = false;
};

// One line from the terminal without echo; nothing when Ctrl-C arrives.
std::optional<std::string> Prompt(int tty, const char* text)
{
    (void)!::write(tty, text, std::strlen(text));
    std::string line;
    bool tooLong = false;
    {
        const TEchoOff echoOff(tty);
        for (;;) {
            // Waiting in 200 ms slices lets Ctrl-C be noticed even though SA_RESTART would restart
            // a blocked read. The flag is checked after every wake-up.
            pollfd wait = {tty, POLLIN, 0};
            const int ready = ::poll(&wait, 1, 200);
            if (InterruptRequested())
                break;
            if (ready <= 0)
                continue;
            char c = 0;
            const ssize_t n = ::read(tty, &c, 1);
            // End of input, such as Ctrl-D on an empty line, or a read error ends the line just as
            // Enter does.
            if (n <= 0 || c == '\n')
                break;
            if (line.size() < kMaximumLine)
                line += c;
            else
                tooLong = true; // read on to the line's end, then refuse it as a file's would be
        }
    }
    (void)!::write(tty, "\n", 1);
    // Checked only after echo is restored and the newline written, so the terminal is left as it
    // was either way.
    if (InterruptRequested())
        return std::nullopt;
    if (tooLong)
        throw EUsageError("the password typed is too long");
    return StripLineEnd(std::move(line));
}

std::optional<std::string> PromptPassword(bool confirm)
{
    const TFd tty(::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY));
    if (tty.Get() < 0)
        throw EUsageError("no terminal to ask for the password; use --password-file or --password-fd");
    // An interrupt at either prompt returns nothing; a single prompt is enough when no
    // confirmation is asked for.
    std::optional<std::string> first = Prompt(tty.Get(), "Password: ");
    if (!first || !confirm)
        return first;
    const std::optional<std::string> second = Prompt(tty.Get(), "Repeat the password: ");
    if (!second)
        return second;
    if (*first != *second)
        throw EUsageError("the two passwords differ");
    return first;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t code = 0;
        char32_t least = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2, code = lead & 0x1F, least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, code = lead & 0x0F, least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, code = lead & 0x07, least = 0x10000;
        } else {
            return false;
        }
        // text.size() - i cannot underflow, since i < text.size() inside the loop; a sequence cut
        // off at the end is refused.
        if (text.size() - i < length)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

} // namespace

std::optional<std::string> ReadPassword(const TPasswordSource& source, TPasswordPurpose purpose)
{
    // Only encryption confirms and checks the password. For any other purpose an empty or
    // non-UTF-8 line is passed through as read.
    const bool encrypt = purpose == TPasswordPurpose::Encrypt;
    const bool confirm = encrypt;
    std::optional<std::string> password;
    // Giving both options is a usage error before either source is read.
    if (source.file && source.fd)
        throw EUsageError("give either --password-file or --password-fd, not both");
    if (source.file) {
        const TFd file(::open(source.file->c_str(), O_RDONLY | O_CLOEXEC));
        if (file.Get() < 0)
            throw EUsageError("cannot open the password file '" + *source.file + "': " + std::strerror(errno));
        password = ReadLine(file.Get(), "'" + *source.file + "'");
    } else if (source.fd) {
        // The descriptor is neither opened nor closed here, and reading stops at the newline, so
        // whatever follows stays unread on it.
        password = ReadLine(*source.fd, "descriptor " + std::to_string(*source.fd));
    } else {
        password = PromptPassword(confirm);
    }
    // These checks apply only when a password was obtained; the nullopt of an interrupted prompt
    // is returned for the caller to end the run.
    if (encrypt && password && password->empty())
        throw EUsageError("the password is empty");
    if (encrypt && password && !IsUtf8(*password))
        throw EUsageError("the password is not valid UTF-8 text");
    return password;
}

} // namespace dorvane::cli

namespace dorvane::cli {

const TOptionDef kPasswordFileOption = {"password-file", 0, TArgument::Required, "FILE",
                                        "read the password from the first line of FILE"};
const TOptionDef kPasswordFdOption = {"password-fd", 0, TArgument::Required, "FD",
                                      "read the password from the first line on descriptor FD"};

bool TakePasswordOption(const std::string& name, const std::optional<std::string>& value, TPasswordSource& source)
{
    if (name == kPasswordFileOption.name) {
        // Dereferencing value relies on the option being declared Required. A repeated option
        // keeps its last value.
        source.file = *value;
        return true;
    }
    if (name == kPasswordFdOption.name) {
        // The descriptor number must lie in 0..1048576; whether it is open is found out only when
        // ReadLine reads from it.
        source.fd = static_cast<int>(ParseCount(name, *value, 0, 1 << 20));
        return true;
    }
    return false;
}

} // namespace dorvane::cli
