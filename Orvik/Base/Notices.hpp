#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "Base/Timers.hpp"

namespace orvik {

// Where a reported sentence goes and how long it stays.
struct NoticeContext {
  enum class Line {
    error,    // stays until dismissed, replaced or the chat changes; may carry the location of the settings that help
    info,     // clears itself 12 seconds after its last report unless another sentence took its place
    library,  // the Library's saves and undos; clears itself 10 seconds after it changed, the same way
  };
  Line line = Line::error;
  // The settings location the error's button opens ("settings://keyboard"); only for an error.
  std::optional<std::string> actionURL;

  static NoticeContext error(std::optional<std::string> actionURL = std::nullopt) {
    return {Line::error, std::move(actionURL)};
  }
  static NoticeContext info() { return {Line::info, std::nullopt}; }
  static NoticeContext library() { return {Line::library, std::nullopt}; }
};

// The app's one place for errors and notices: every feature reports its sentence here with the line it goes
// to, and the banner of each window shows what is held. Each line holds one sentence; a new report replaces
// it. Made once with the app model, handed to every feature state; main thread only.
class Notices : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made with the app model")

  // The lines as the banner shows them ("" for none).
  Q_PROPERTY(QString error READ errorText NOTIFY errorChanged)
  Q_PROPERTY(QString info READ infoText NOTIFY infoChanged)
  Q_PROPERTY(QString library READ libraryText NOTIFY libraryChanged)

 public:
  using Line = NoticeContext::Line;
  static constexpr std::chrono::milliseconds infoDelay{12000};
  static constexpr std::chrono::milliseconds libraryDelay{10000};

  // `timers` clear the lines that clear themselves; without any they stay until replaced or cleared.
  Notices(std::shared_ptr<Timers> timers, QObject* parent);

  // Puts `sentence` on the line of `context`. An error replaces the action location with the context's. The
  // information line's clearing restarts even when the sentence is the one it holds.
  void report(std::string sentence, NoticeContext context = {});
  // Empties `line` (the error's action location with it).
  void clear(Line line);
  // Empties `line` only while it still holds `sentence`: a sentence taken back once what it said is over.
  void withdraw(Line line, const std::string& sentence);
  // Empties the error and information lines, as another chat opening does.
  void clearChatLines();

  const std::optional<std::string>& error() const noexcept { return error_; }
  const std::optional<std::string>& errorActionURL() const noexcept { return errorActionURL_; }
  const std::optional<std::string>& info() const noexcept { return info_; }
  const std::optional<std::string>& library() const noexcept { return library_; }
  const std::optional<std::string>& line(Line line) const noexcept;

  // The error line and its action location change together.
  Q_SIGNAL void errorChanged();
  Q_SIGNAL void infoChanged();
  Q_SIGNAL void libraryChanged();

 private:
  QString errorText() const;
  QString infoText() const;
  QString libraryText() const;
  void set(Line line, std::optional<std::string> sentence);
  // Clears `line` `delay` from now if it then still holds what it holds now; replaces the line's pending
  // clearing.
  void scheduleClear(Line line, std::chrono::milliseconds delay);

  std::shared_ptr<Timers> timers_;
  std::optional<std::string> error_;
  std::optional<std::string> errorActionURL_;
  std::optional<std::string> info_;
  std::optional<std::string> library_;
  std::unique_ptr<TimerHandle> infoClear_;
  std::unique_ptr<TimerHandle> libraryClear_;
};

}  // namespace orvik
