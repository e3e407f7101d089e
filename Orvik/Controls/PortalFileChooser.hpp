#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Base/Services.hpp"

class QDBusMessage;

namespace orvik {

// The desktop portal's file chooser (org.freedesktop.portal.FileChooser): the desktop's own save dialog and
// folder chooser, where the desktop runs a portal. Asking never blocks: the answer comes once, on the main
// thread, when the user has chosen, cancelled, or when it turns out that no portal can show the dialog
// (no session bus, no portal, one too old to choose folders, a refused request), so that the app shows
// its own instead. Main thread only.
class PortalFileChooser final : public QObject {
  Q_OBJECT

 public:
  enum class Outcome { chosen, cancelled, unavailable };
  struct Answer {
    Outcome outcome = Outcome::unavailable;
    std::filesystem::path path;  // the chosen file or folder
  };
  using Answered = std::function<void(Answer)>;

  // The portal `service` on `bus`; the desktop's own is org.freedesktop.portal.Desktop on the session bus.
  explicit PortalFileChooser(QDBusConnection bus,
                             QString service = QStringLiteral("org.freedesktop.portal.Desktop"),
                             QObject* parent = nullptr);

  // The save dialog titled `title`, starting in `folder` with `suggestedName` typed, offering the one
  // filter `filterName` of files ending in `extension` (".pdf"). The desktop's dialog asks before
  // replacing a file.
  void saveFile(const QString& title, const QString& suggestedName, const QString& filterName,
                const QString& extension, const std::filesystem::path& folder, Answered answered);
  // The folder chooser titled `title`, whose confirming button reads `acceptLabel`, starting in `folder`.
  void chooseFolder(const QString& title, const QString& acceptLabel, const std::filesystem::path& folder,
                    Answered answered);

 private:
  // Asks the portal's `method` once its version is known to be at least `minimumVersion`.
  void ask(const QString& method, const QString& title, QVariantMap options, unsigned minimumVersion,
           Answered answered);
  void send(const QString& method, const QString& title, QVariantMap options, Answered answered);
  Q_SLOT void responded(const QDBusMessage& message);

  QDBusConnection bus_;
  QString service_;
  // The requests waiting for the user, by the object path of their Request.
  std::map<QString, Answered> waiting_;
  unsigned serial_ = 0;
};

// One of the window's file dialogs, answering one request at a time: the desktop portal's dialog where
// there is one, else the app's own, which `showOwn` puts up and which answers through answerOwn(). A new
// request answers the one still open with nothing. Main thread only.
class ChooserSession {
 public:
  using Answer = std::function<void(std::optional<std::filesystem::path>)>;

  // Asks the portal of that bus name on the session bus.
  explicit ChooserSession(const std::string& portalService);

  void askFolder(const FolderPanelRequest& request, Answer answer, std::function<void()> showOwn);
  // `folder` is where the dialog starts.
  void askSave(const SavePanelRequest& request, const std::filesystem::path& folder, Answer answer,
               std::function<void()> showOwn);
  // The app's own dialog was answered: the chosen file or folder, or nothing for Cancel.
  void answerOwn(std::optional<std::filesystem::path> chosen);

 private:
  PortalFileChooser::Answered begin(Answer answer, std::function<void()> showOwn);

  std::unique_ptr<PortalFileChooser> portal_;
  Answer answer_;
  std::uint64_t serial_ = 0;
};

}  // namespace orvik
