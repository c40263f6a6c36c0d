// The progress line of a long run, drawn on standard error: only when standard
// error is a terminal that standard output is not (on that terminal the
// report shows the progress), only once the run has taken about a second,
// redrawn over itself with a CR as it changes, at most four times a second,
// and erased when the run ends. A timer thread draws it; the job tells it the phase and stores the
// count of answered cards, so counting costs one store per card.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

class Progress {
 public:
  enum class Phase { READING, MATCHING, WRITING };

  // Looks at standard output and standard error; starts nothing yet.
  Progress();
  // Stops the timer and erases the line, if it is drawn.
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // Enters phase; cards is the number of cards to answer when it is
  // MATCHING. The first call starts the clock, and the timer where the line
  // is to be drawn.
  void enter(Phase phase, std::size_t cards = 0);

  // How many cards have been answered so far; called once per card.
  void answered(std::size_t count) { answeredCards.store(count, std::memory_order_relaxed); }

  // Writes text to standard error with the line erased first, so that the
  // two never mix; the line comes back at the next redraw.
  void say(const std::string& text);

 private:
  void drawUntilStopped();
  // The line as it stands, into line (at most its size, NUL included).
  void describe(char* line, std::size_t size) const;
  void draw(const char* line);
  void erase();

  const bool drawable;  // standard error is a terminal that standard output is not
  std::atomic<std::size_t> answeredCards{0};
  std::mutex lock;  // guards everything below but the timer
  std::condition_variable wake;
  bool started = false;
  bool stopping = false;
  Phase phase = Phase::READING;
  std::size_t totalCards = 0;
  std::chrono::steady_clock::time_point start;
  // What is on the terminal now: "" when nothing is.
  std::string shown;
  std::thread timer;
};
