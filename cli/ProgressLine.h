#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace corvasel {

// One terminal line that shows how far a run is: the counting walk first,
// then a bar with the percentage, files done and total and the current file.
// The run reports every step cheaply; tick() redraws the line in place when
// the phase has changed or RedrawInterval has passed, so a fast run costs a
// few frames a second, not one per file.
class ProgressLine {
public:
    using Clock = std::chrono::steady_clock;
    using Sink = std::function<void(std::string_view)>;
    using ColumnsSource = std::function<int()>;

    static constexpr Clock::duration RedrawInterval = std::chrono::milliseconds(200);

    // sink receives the bytes for the terminal; columns tells its width.
    ProgressLine(Sink sink, ColumnsSource columns);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // The counting walk has come to another folder; status is its text.
    void countFolder(std::string_view status);
    // The generation walk starts with this many files to list.
    void startGenerating(double total);
    void setFile(std::string_view name);
    void setDone(double done);
    void setPercent(std::string_view percent);

    void tick(Clock::time_point now);
    // Erases the line; nothing is drawn afterwards.
    void clear();
    // Erases the line for a line of text to stand there; the next tick draws
    // it again below that text.
    void erase();

    // The frame for the present state, as wide as columns allows.
    std::string frame(int columns) const;

private:
    enum class Phase { Waiting, Counting, Generating, Cleared };

    std::string countingFrame(int width) const;
    std::string generatingFrame(int width) const;
    std::string bar(int width) const;
    void draw(Clock::time_point now);

    Sink m_sink;
    ColumnsSource m_columns;
    Phase m_phase = Phase::Waiting;
    Phase m_drawnPhase = Phase::Waiting;
    bool m_changed = false;
    bool m_onScreen = false;
    Clock::time_point m_lastDraw;
    std::int64_t m_folders = 0;
    std::string m_status;
    std::string m_file;
    std::string m_percent;
    double m_total = 0;
    double m_done = 0;
};

} // namespace corvasel
