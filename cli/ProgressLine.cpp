/*
 * Keeps the progress display as plain state that is cheap to update and seldom drawn. The
 * reporting calls store a value and set m_changed; tick() decides whether a frame is due, and
 * draw() sends it through the sink. The phase only moves forward, from waiting through counting to
 * generating, until clear() ends the display for good. No setter draws, so the caller has to keep
 * calling tick().
 */
#include "ProgressLine.h"

#include "TerminalText.h"

#include <algorithm>
#include <cmath>

namespace corvasel {

namespace {

// Carriage return to redraw over the old frame, erase-to-end for a shorter one.
constexpr std::string_view LineStart = "\r";
constexpr std::string_view EraseToEnd = "\x1b[K";

constexpr int WidestBar = 30;
constexpr int NarrowestBar = 10;
constexpr int NarrowestName = 8;

std::string WholeNumber(double value)
{
    // Casting an infinity or NaN to an integer is undefined, so neither may reach the cast, which
    // cuts the fraction off: 41.9 gives 41.
    if (!std::isfinite(value))
        return "?";
    return std::to_string(static_cast<long long>(value));
}

} // namespace

ProgressLine::ProgressLine(Sink sink, ColumnsSource columns)
    : m_sink(std::move(sink))
    , m_columns(std::move(columns))
{
}

// May still call the sink, so whatever the sink writes to must outlive this object.
ProgressLine::~ProgressLine() { clear(); }

void ProgressLine::countFolder(std::string_view status)
{
    // A late folder report must not turn the bar back into the counting text, nor revive a cleared
    // line.
    if (m_phase == Phase::Cleared || m_phase == Phase::Generating)
        return;
    m_phase = Phase::Counting;
    m_status.assign(status);
    ++m_folders;
    m_changed = true;
}

void ProgressLine::startGenerating(double total)
{
    if (m_phase == Phase::Cleared)
        return;
    m_phase = Phase::Generating;
    m_total = total;
    m_changed = true;
}

void ProgressLine::setFile(std::string_view name)
{
    m_file.assign(name);
    m_changed = true;
}

void ProgressLine::setDone(double done)
{
    m_done = done;
    m_changed = true;
}

void ProgressLine::setPercent(std::string_view percent)
{
    m_percent.assign(percent);
    m_changed = true;
}

void ProgressLine::tick(Clock::time_point now)
{
    if (m_phase == Phase::Waiting || m_phase == Phase::Cleared)
        return;
    // A new phase is drawn at once; other changes wait for the interval, so one made 50 ms after a
    // frame shows at the first tick from 200 ms on. After erase() the drawn phase is Waiting,
    // which differs from both phases that get here, so the line returns without a change.
    if (m_phase != m_drawnPhase || (m_changed && now - m_lastDraw >= RedrawInterval))
        draw(now);
}

void ProgressLine::clear()
{
    if (m_onScreen)
        m_sink(std::string(LineStart) + std::string(EraseToEnd));
    m_onScreen = false;
    m_phase = Phase::Cleared;
}

void ProgressLine::erase()
{
    if (!m_onScreen)
        return;
    m_sink(std::string(LineStart) + std::string(EraseToEnd));
    m_onScreen = false;
    m_drawnPhase = Phase::Waiting; // drawn again at the next tick
}

void ProgressLine::draw(Clock::time_point now)
{
    const int columns = m_columns ? m_columns() : 80;
    m_sink(std::string(LineStart) + frame(columns) + std::string(EraseToEnd));
    m_onScreen = true;
    m_drawnPhase = m_phase;
    m_lastDraw = now;
    m_changed = false;
}

std::string ProgressLine::frame(int columns) const
{
    // The last column stays free: writing there makes some terminals wrap,
    // and a wrapped line can no longer be redrawn in place.
    const int width = std::max(columns - 1, 0);
    return m_phase == Phase::Generating ? generatingFrame(width) : countingFrame(width);
}

std::string ProgressLine::countingFrame(int width) const
{
    const std::string folders = std::to_string(m_folders) + (m_folders == 1 ? " folder" : " folders");
    // Made printable before it is cut, since FitHead measures printable text. The count stands
    // last and is the first to go on a narrow terminal.
    return FitHead(PrintableText(m_status) + " " + folders, width);
}

// "[#####-----]  42%  4200/10000  name"; the name, then the bar, give way
// on a narrow terminal.
std::string ProgressLine::generatingFrame(int width) const
{
    // Padded to three places so that the numbers do not shift as the run advances: "7" becomes "
    // 7", and no percentage yet "  0".
    std::string percent = m_percent.empty() ? "0" : PrintableText(m_percent);
    if (percent.size() < 3)
        percent.insert(0, 3 - percent.size(), ' ');
    const std::string numbers = percent + "%  " + WholeNumber(m_done) + "/" + WholeNumber(m_total);
    const int numbersWidth = DisplayWidth(numbers);

    // For " 42%  4200/10000", 16 columns, a width of 79 leaves 59, so the bar takes its full 30;
    // the line is then 50 wide and 27 remain for the name. A width of 29 leaves 9, too few for a
    // bar, and the numbers stand alone.
    const int barRoom = width - numbersWidth - 2 - 2; // brackets, two blanks
    if (barRoom < NarrowestBar)
        return FitHead(numbers, width);
    const int barWidth = std::min(barRoom, WidestBar);
    std::string line = "[" + bar(barWidth) + "]  " + numbers;

    const int nameRoom = width - DisplayWidth(line) - 2;
    if (nameRoom >= NarrowestName && !m_file.empty())
        line += "  " + FitTail(PrintableText(m_file), nameRoom);
    return line;
}

std::string ProgressLine::bar(int width) const
{
    // A total of 0 gives an empty bar instead of a division by zero. Rounding down keeps the last
    // cell open until the end: 9999 of 10000 fills 29 of 30.
    const double fraction = m_total > 0 ? std::clamp(m_done / m_total, 0.0, 1.0) : 0.0;
    const int filled = static_cast<int>(std::floor(fraction * width));
    return std::string(static_cast<std::size_t>(filled), '#') + std::string(static_cast<std::size_t>(width - filled), '-');
}

} // namespace corvasel
