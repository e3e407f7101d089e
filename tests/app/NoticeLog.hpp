#pragma once

#include <QObject>

#include <memory>
#include <string>
#include <vector>

#include "Base/AppContext.hpp"
#include "Base/Notices.hpp"

namespace orvik::test {

// The notices a feature state is made with, keeping every sentence reported to the error and information
// lines in order. Each sentence is taken off its line as it lands, so the same sentence reported twice is
// kept twice. Main thread.
class NoticeLog {
 public:
  // `timers` clear the lines that clear themselves; without any they stay.
  explicit NoticeLog(std::shared_ptr<Timers> timers = nullptr) : notices(std::move(timers), nullptr) {
    QObject::connect(&notices, &Notices::errorChanged, [this] { take(NoticeContext::Line::error, errors); });
    QObject::connect(&notices, &Notices::infoChanged, [this] { take(NoticeContext::Line::info, infos); });
  }
  NoticeLog(const NoticeLog&) = delete;
  NoticeLog& operator=(const NoticeLog&) = delete;

  // `context` reporting here.
  AppContext& into(AppContext& context) {
    context.notices = &notices;
    return context;
  }
  AppContext context() {
    AppContext made;
    into(made);
    return made;
  }

  Notices notices;
  std::vector<std::string> errors;
  std::vector<std::string> infos;

 private:
  void take(NoticeContext::Line line, std::vector<std::string>& into) {
    if (!notices.line(line)) return;
    into.push_back(*notices.line(line));
    notices.clear(line);
  }
};

}  // namespace orvik::test
