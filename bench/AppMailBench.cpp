// The mail page's cost in a practice mailbox of 10,000 mails in 500 threads: listing a folder, opening a
// read mail's thread, and opening an unread mail, which marks it read and so changes every list by rows.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Mail/MailPageView.hpp"
#include "Mail/MailState.hpp"

using namespace orvik;
using namespace sundrelane;

namespace {

constexpr int kMails = 10000;
constexpr int kThreads = 500;

// A host with no models: nothing here asks for an answer.
class NoModels final : public MailHost {
 public:
  std::string mailModel() const override { return {}; }
  ProviderKind libraryKind() const override { return ProviderKind::ollama; }
  std::string libraryModel() const override { return {}; }
  std::vector<std::string> localModels() const override { return {}; }
  std::shared_ptr<LLMProvider> localProvider(const std::string&) const override { return nullptr; }
  void extractTodos(const std::string&, const std::string&) override {}
  void extractEvents(const std::string&, const std::string&) override {}
  std::optional<OpenChat> openChat() const override { return std::nullopt; }
  std::string chatModel() const override { return {}; }
  QCoro::Task<EmailDraft> draftEmail(Uuid, std::string) override { co_return EmailDraft{}; }
  void addTodo(TodoItem) override {}
  bool openMailLink(const std::string&) override { return false; }
};

// Every thread starts with the user's mail and goes back and forth; a tenth of the answers are unread, and
// the mails spread over the four folders.
Mailbox large() {
  Mailbox box = Mailbox::starter(currentDate());
  const Date start = currentDate() - std::chrono::hours(24 * 400);
  std::vector<MailMessage> heads;
  for (int i = 0; i < kMails; ++i) {
    const Persona& person = box.personas[static_cast<std::size_t>(i) % box.personas.size()];
    const Date when = start + std::chrono::minutes(50 * i);
    const std::string body = "Mail " + std::to_string(i) + ": about the quarterly figures, the delivery dates and "
                             "who brings what to Friday's meeting.\n\nBest wishes";
    if (i < kThreads) {
      heads.push_back(box.send(person.id, "Thread " + std::to_string(i), body, std::nullopt, when));
      continue;
    }
    const MailMessage& head = heads[static_cast<std::size_t>(i) % kThreads];
    MailMessage mail = i % 2 ? box.receive(person.id, head, body, when) : box.send(person.id, head.subject, body, head.threadID, when);
    box.setRead(mail.id, i % 10 != 1);
    box.move(mail.id, allMailFolders[static_cast<std::size_t>(i / 7) % allMailFolders.size()]);
  }
  return box;
}

struct Page {
  NoModels host;
  MailState mail{host, nullptr};
  MailPageView view;
  Page() {
    mail.mailboxRead(large());
    view.setModel(&mail);
  }
};

void BM_MailListAFolderOf10000(benchmark::State& state) {
  Page page;
  int folder = 0;
  for (auto _ : state) {
    folder = folder == 0 ? 2 : 0;
    page.view.chooseFolder(folder);
  }
  state.counters["rows"] = page.view.mails()->rowCount();
}
BENCHMARK(BM_MailListAFolderOf10000)->Unit(benchmark::kMillisecond);

void BM_MailOpenAReadMailsThreadIn10000(benchmark::State& state) {
  Page page;
  std::vector<QString> read;
  for (const MailMessage& mail : page.mail.mailbox().messages)
    if (mail.isRead && read.size() < 2) read.push_back(QString::fromStdString(mail.id.string()));
  int i = 0;
  for (auto _ : state) page.view.open(read[static_cast<std::size_t>(i++ % 2)]);
  state.counters["cards"] = page.view.thread()->rowCount();
}
BENCHMARK(BM_MailOpenAReadMailsThreadIn10000)->Unit(benchmark::kMillisecond);

void BM_MailOpenAnUnreadMailIn10000(benchmark::State& state) {
  Page page;
  std::vector<Uuid> unread;
  for (const MailMessage& mail : page.mail.mailbox().messages)
    if (!mail.isRead && mail.folder == MailFolder::inbox) unread.push_back(mail.id);
  std::size_t i = 0;
  for (auto _ : state) {
    const Uuid id = unread[i++ % unread.size()];
    page.view.open(QString::fromStdString(id.string()));
    state.PauseTiming();
    page.mail.markRead(id, false);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MailOpenAnUnreadMailIn10000)->Unit(benchmark::kMillisecond);

}  // namespace
