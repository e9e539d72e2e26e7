#include "cli/ProgressBar.h"

#include <algorithm>
#include <cstdio>
#include <sys/ioctl.h>
#include <unistd.h>

namespace dorvane::cli {

namespace {

constexpr int kBarWidth = 24;

int TerminalColumns()
{
    winsize size = {};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

// Cuts text to at most columns characters on the screen, keeping its end
// (the file name) and never splitting a UTF-8 sequence.
std::string FitToColumns(const std::string& text, int columns)
{
    if (columns <= 0)
        return {};
    std::size_t characters = 0;
    for (const unsigned char c : text)
        characters += (c & 0xC0) != 0x80;
    if (characters <= static_cast<std::size_t>(columns))
        return text;
    std::size_t drop = characters - static_cast<std::size_t>(columns) + 1; // room for the ellipsis
    std::size_t i = 0;
    while (i < text.size() && drop > 0) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            ++i;
        --drop;
    }
    return "\xE2\x80\xA6" + text.substr(i);
}

} // namespace

bool StandardErrorIsTerminal()
{
    return isatty(STDERR_FILENO) == 1;
}

TProgressBar::TProgressBar(bool enabled) : m_enabled(enabled) {}

TProgressBar::~TProgressBar()
{
    Clear();
}

bool TProgressBar::Due() const
{
    return m_enabled && m_throttle.Ready();
}

void TProgressBar::SetLabel(std::string label)
{
    if (!m_enabled)
        return;
    // A file name may hold control characters; on the terminal they would
    // move the cursor or change colours.
    for (char& c : label)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    m_label = std::move(label);
}

void TProgressBar::Update(std::int64_t done, std::int64_t total)
{
    if (!m_enabled)
        return;
    m_done = done;
    m_total = total;
    if (m_throttle.Offer())
        Draw();
}

void TProgressBar::Draw()
{
    std::string line;
    if (m_total > 0) {
        const double fraction = std::clamp(static_cast<double>(m_done) / static_cast<double>(m_total), 0.0, 1.0);
        const int filled = static_cast<int>(fraction * kBarWidth);
        line = "[" + std::string(static_cast<std::size_t>(filled), '#') +
               std::string(static_cast<std::size_t>(kBarWidth - filled), ' ') + "] ";
        char percent[8];
        std::snprintf(percent, sizeof percent, "%3d%% ", static_cast<int>(fraction * 100.0));
        line += percent;
    } else if (m_done > 0) {
        line = std::to_string(m_done) + " ";
    }
    const int columns = TerminalColumns() - 1;
    line += FitToColumns(m_label, columns - static_cast<int>(line.size()));
    std::fprintf(stderr, "\r\x1b[K%s", line.c_str());
    std::fflush(stderr);
    m_drawn = true;
}

void TProgressBar::Clear()
{
    if (!m_enabled || !m_drawn)
        return;
    std::fputs("\r\x1b[K", stderr);
    std::fflush(stderr);
    m_drawn = false;
    m_throttle.Reset(); // the next update draws the line again at once
}

} // namespace dorvane::cli
