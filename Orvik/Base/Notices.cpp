/*
 * Holds the three notice lines and decides when a report counts as a change. A report goes through
 * set, which signals only for a different sentence, and then scheduleClear, which starts the
 * line's timer; the error line skips both, since its sentence and action location have to change
 * under one signal and it has no timer.
 */
#include "Base/Notices.hpp"

namespace orvik {

namespace {

QString textOf(const std::optional<std::string>& line) {
  return line ? QString::fromStdString(*line) : QString();
}

}  // namespace

Notices::Notices(std::shared_ptr<Timers> timers, QObject* parent) : QObject(parent), timers_(std::move(timers)) {}

void Notices::report(std::string sentence, NoticeContext context) {
  switch (context.line) {
    case Line::error:
      // The same sentence with another action location still counts as a change, as the button
      // then opens something else.
      if (error_ == sentence && errorActionURL_ == context.actionURL) return;
      error_ = std::move(sentence);
      errorActionURL_ = std::move(context.actionURL);
      emit errorChanged();
      return;
    case Line::info:
      set(Line::info, std::move(sentence));
      scheduleClear(Line::info, infoDelay);
      return;
    case Line::library:
      // A repeat returns before scheduleClear, so unlike the information line its 10 seconds go on
      // from the first report.
      if (library_ == sentence) return;
      set(Line::library, std::move(sentence));
      scheduleClear(Line::library, libraryDelay);
      return;
  }
}

void Notices::clear(Line line) {
  if (line == Line::error) {
    if (!error_ && !errorActionURL_) return;
    error_.reset();
    errorActionURL_.reset();
    emit errorChanged();
    return;
  }
  if (line == Line::library) libraryClear_.reset();
  set(line, std::nullopt);
}

void Notices::withdraw(Line line, const std::string& sentence) {
  // A line that holds nothing compares unequal to every sentence, so nothing is cleared or
  // signalled.
  if (this->line(line) == sentence) clear(line);
}

void Notices::clearChatLines() {
  clear(Line::error);
  clear(Line::info);
}

const std::optional<std::string>& Notices::line(Line line) const noexcept {
  switch (line) {
    case Line::error: return error_;
    case Line::info: return info_;
    case Line::library: return library_;
  }
  return error_;
}

QString Notices::errorText() const { return textOf(error_); }
QString Notices::infoText() const { return textOf(info_); }
QString Notices::libraryText() const { return textOf(library_); }

void Notices::set(Line line, std::optional<std::string> sentence) {
  switch (line) {
    case Line::error:
      if (error_ == sentence) return;
      error_ = std::move(sentence);
      emit errorChanged();
      return;
    case Line::info:
      if (info_ == sentence) return;
      info_ = std::move(sentence);
      emit infoChanged();
      return;
    case Line::library:
      if (library_ == sentence) return;
      library_ = std::move(sentence);
      emit libraryChanged();
      return;
  }
}

void Notices::scheduleClear(Line line, std::chrono::milliseconds delay) {
  std::unique_ptr<TimerHandle>& pending = line == Line::library ? libraryClear_ : infoClear_;
  pending.reset();  // cancels the pending clearing of this line
  if (!timers_ || !this->line(line)) return;
  // The handle belongs to this object and dies with it, so the timer never fires for notices that are gone.
  pending = timers_->start(delay, [this, line, sentence = *this->line(line)] {
    // Compared with the copy taken when the timer started: if A was due to go and B has replaced
    // it, B stays.
    if (this->line(line) == sentence) set(line, std::nullopt);
  });
}

}  // namespace orvik
