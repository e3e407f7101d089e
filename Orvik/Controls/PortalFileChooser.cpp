/*
 * Asks the desktop portal for its file dialogs over D-Bus and turns the portal's signal into one
 * callback. saveFile() and chooseFolder() build the options and go through ask(), which checks the
 * interface's version, and send(), which subscribes to the request's Response signal and then
 * makes the call; responded() decodes that signal. Meanwhile the callback sits in waiting_ under
 * the request's object path, and whichever step takes it out answers it, so it is not answered
 * twice. ChooserSession works on top of this: it turns an unavailable portal into the app's own
 * dialog and uses a serial number to drop answers to replaced requests.
 */
#include "Controls/PortalFileChooser.hpp"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QFile>
#include <QTimer>
#include <QUrl>

namespace orvik::portal {

// One filter of the chooser: its name and its glob patterns, as the portal's a(sa(us)) carries them.
struct FilterRule {
  unsigned kind = 0;  // 0: a glob pattern, 1: a MIME type
  QString pattern;
};
struct Filter {
  QString name;
  QList<FilterRule> rules;
};

// Writing and reading must visit the members in the same order and with the same types, as these
// make up the D-Bus signature, here (us).
QDBusArgument& operator<<(QDBusArgument& out, const FilterRule& rule) {
  out.beginStructure();
  out << rule.kind << rule.pattern;
  out.endStructure();
  return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, FilterRule& rule) {
  in.beginStructure();
  in >> rule.kind >> rule.pattern;
  in.endStructure();
  return in;
}
// Qt streams the nested list itself and calls the FilterRule operator for each element, which
// gives (sa(us)). The FilterRule operators therefore have to be declared before these.
QDBusArgument& operator<<(QDBusArgument& out, const Filter& filter) {
  out.beginStructure();
  out << filter.name << filter.rules;
  out.endStructure();
  return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, Filter& filter) {
  in.beginStructure();
  in >> filter.name >> filter.rules;
  in.endStructure();
  return in;
}

}  // namespace orvik::portal

// Lets the types be stored in a QVariant, which is how saveFile() puts them into the options map.
// Marshalling them onto the bus needs the registration in the constructor as well.
Q_DECLARE_METATYPE(orvik::portal::FilterRule)
Q_DECLARE_METATYPE(orvik::portal::Filter)

namespace orvik {

using portal::Filter;
using portal::FilterRule;

namespace {

const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kChooserInterface = QStringLiteral("org.freedesktop.portal.FileChooser");
const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");
// A portal that starts on demand answers within moments; one that does not answer is not there.
constexpr int kCallTimeout = 5000;

// The portal takes folders as NUL-terminated bytes in the file system's encoding.
QByteArray folderBytes(const std::filesystem::path& folder) {
  QByteArray bytes = QByteArray::fromStdString(folder.string());
  // The terminator a QByteArray keeps for itself is not part of its size and would not be sent, so
  // one is added that counts: "/tmp" goes out as five bytes. An empty folder becomes a single NUL.
  bytes.append('\0');
  return bytes;
}

// A glob matching `extension` in any letter case: ".pdf" gives "*.[pP][dD][fF]".
QString caseBlindGlob(const QString& extension) {
  QString glob = QStringLiteral("*");
  for (const QChar c : extension) {
    // Digits and the dot have no case and go in as they are, so ".mp3" gives "*.[mM][pP]3". An
    // empty extension leaves "*", which matches every name.
    if (c.isLetter()) glob += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
    else glob += c;
  }
  return glob;
}

// The results' "uris" entry, however the bus handed it over.
QStringList urisOf(const QVariant& value) {
  // A value still in its marshalled form has to be read with qdbus_cast. The conversion below
  // serves one that is already a list, and gives an empty list when the results had no such entry.
  if (value.canConvert<QDBusArgument>()) return qdbus_cast<QStringList>(value.value<QDBusArgument>());
  return value.toStringList();
}

}  // namespace

PortalFileChooser::PortalFileChooser(QDBusConnection bus, QString service, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), service_(std::move(service)) {
  // QtDBus can marshal only the types it has been told about, and the lists count as types of
  // their own. This has to happen before the first call that carries filters.
  qDBusRegisterMetaType<FilterRule>();
  qDBusRegisterMetaType<QList<FilterRule>>();
  qDBusRegisterMetaType<Filter>();
  qDBusRegisterMetaType<QList<Filter>>();
}

void PortalFileChooser::saveFile(const QString& title, const QString& suggestedName, const QString& filterName,
                                 const QString& extension, const std::filesystem::path& folder, Answered answered) {
  // The same filter goes into both "filters" and "current_filter", so that the preselected one is
  // among those offered.
  const Filter filter{filterName, {FilterRule{0, caseBlindGlob(extension)}}};
  QVariantMap options{{QStringLiteral("modal"), true},
                      {QStringLiteral("current_name"), suggestedName},
                      {QStringLiteral("current_folder"), folderBytes(folder)},
                      {QStringLiteral("filters"), QVariant::fromValue(QList<Filter>{filter})},
                      {QStringLiteral("current_filter"), QVariant::fromValue(filter)}};
  // A minimum of 1 accepts any portal that reports a version; one whose version does not read as a
  // number counts as 0 and is turned down.
  ask(QStringLiteral("SaveFile"), title, std::move(options), 1, std::move(answered));
}

void PortalFileChooser::chooseFolder(const QString& title, const QString& acceptLabel,
                                     const std::filesystem::path& folder, Answered answered) {
  QVariantMap options{{QStringLiteral("modal"), true},
                      {QStringLiteral("directory"), true},
                      {QStringLiteral("accept_label"), acceptLabel},
                      {QStringLiteral("current_folder"), folderBytes(folder)}};
  // Folders can be chosen from version 3 on; an older portal would offer files.
  ask(QStringLiteral("OpenFile"), title, std::move(options), 3, std::move(answered));
}

void PortalFileChooser::ask(const QString& method, const QString& title, QVariantMap options,
                            unsigned minimumVersion, Answered answered) {
  // answered({}) passes an Answer with its default outcome, unavailable. Every failure before the
  // dialog is up is reported this way, and it is what makes a ChooserSession show the app's own
  // dialog.
  if (!bus_.isConnected()) {
    // Answered once the caller has returned, as every other answer is.
    QTimer::singleShot(0, this, [answered = std::move(answered)] { answered({}); });
    return;
  }
  // Reading the version also tests whether a portal is there at all: an error, no reply within
  // kCallTimeout, or too low a number ends the request before a dialog is asked for. For
  // chooseFolder() a portal at version 2 fails, since 2 < 3.
  QDBusMessage version = QDBusMessage::createMethodCall(service_, kPortalPath,
                                                        QStringLiteral("org.freedesktop.DBus.Properties"),
                                                        QStringLiteral("Get"));
  version << kChooserInterface << QStringLiteral("version");
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(version, kCallTimeout), this);
  // The lambda is mutable so that it can move the options and the callback out of its captures,
  // which is fine because a watcher finishes once. With this object as context and parent, it does
  // not run after the chooser is destroyed.
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, method, title, options = std::move(options), minimumVersion,
           answered = std::move(answered)](QDBusPendingCallWatcher* call) mutable {
            call->deleteLater();
            const QDBusPendingReply<QDBusVariant> reply = *call;
            if (reply.isError() || reply.value().variant().toUInt() < minimumVersion) return answered({});
            send(method, title, std::move(options), std::move(answered));
          });
}

void PortalFileChooser::send(const QString& method, const QString& title, QVariantMap options, Answered answered) {
  // The request's object path follows from our name on the bus and the token, so its answer is listened
  // for before it is asked: a quick portal may answer before its reply to the call arrives.
  const QString token = QStringLiteral("orvik%1").arg(++serial_);
  // The connection's unique name looks like ":1.42"; without the colon and with its dots replaced
  // it becomes "1_42". The third request of this chooser then has a path ending in
  // "/request/1_42/orvik3".
  QString sender = bus_.baseService().mid(1);
  sender.replace(QLatin1Char('.'), QLatin1Char('_'));
  const QString path = kPortalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
  options.insert(QStringLiteral("handle_token"), token);
  // The same path is used for the subscription and as the key in waiting_, so responded() can find
  // the callback from the message alone.
  bus_.connect(QString(), path, kRequestInterface, QStringLiteral("Response"), this, SLOT(responded(QDBusMessage)));
  waiting_[path] = std::move(answered);

  QDBusMessage call = QDBusMessage::createMethodCall(service_, kPortalPath, kChooserInterface, method);
  // The empty first argument stands for the parent window, so the dialog is tied to none.
  call << QString() << title << options;
  // The reply to this call brings just the request's object path; the user's choice comes later in
  // the Response signal. The timeout therefore does not limit how long the dialog may stay open.
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kCallTimeout), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, path](QDBusPendingCallWatcher* pending) {
    pending->deleteLater();
    const QDBusPendingReply<QDBusObjectPath> reply = *pending;
    const auto found = waiting_.find(path);
    if (found == waiting_.end()) return;  // answered already
    if (reply.isError()) {
      // The callback is moved out and its entry erased before it runs, because it may start
      // another request and so change waiting_.
      Answered answered = std::move(found->second);
      waiting_.erase(found);
      bus_.disconnect(QString(), path, kRequestInterface, QStringLiteral("Response"), this,
                      SLOT(responded(QDBusMessage)));
      return answered({});
    }
    // An older portal picks its own path for the request.
    const QString handle = reply.value().path();
    if (handle == path) return;
    // The map entry and the subscription move to the portal's path together. If one stayed behind,
    // responded() would either not be called or not find the callback.
    Answered answered = std::move(found->second);
    waiting_.erase(found);
    bus_.disconnect(QString(), path, kRequestInterface, QStringLiteral("Response"), this, SLOT(responded(QDBusMessage)));
    bus_.connect(QString(), handle, kRequestInterface, QStringLiteral("Response"), this, SLOT(responded(QDBusMessage)));
    waiting_[handle] = std::move(answered);
  });
}

void PortalFileChooser::responded(const QDBusMessage& message) {
  const auto found = waiting_.find(message.path());
  if (found == waiting_.end()) return;
  Answered answered = std::move(found->second);
  waiting_.erase(found);
  bus_.disconnect(QString(), message.path(), kRequestInterface, QStringLiteral("Response"), this,
                  SLOT(responded(QDBusMessage)));
  const QList<QVariant> arguments = message.arguments();
  // A response counts as chosen when its code is 0 and its first URI is a local file. Any other
  // code, an empty list or a remote URL is reported as cancelled, not unavailable, so the app's
  // own dialog does not open after the desktop's.
  Answer answer{Outcome::cancelled, {}};
  if (arguments.size() == 2 && arguments[0].toUInt() == 0) {
    const QVariantMap results = arguments[1].canConvert<QDBusArgument>()
                                    ? qdbus_cast<QVariantMap>(arguments[1].value<QDBusArgument>())
                                    : arguments[1].toMap();
    const QStringList uris = urisOf(results.value(QStringLiteral("uris")));
    const QUrl chosen = uris.isEmpty() ? QUrl() : QUrl(uris.front());
    if (chosen.isLocalFile())
      answer = {Outcome::chosen, std::filesystem::path(QFile::encodeName(chosen.toLocalFile()).toStdString())};
  }
  answered(std::move(answer));
}

ChooserSession::ChooserSession(const std::string& portalService)
    : portal_(std::make_unique<PortalFileChooser>(QDBusConnection::sessionBus(), QString::fromStdString(portalService))) {}

PortalFileChooser::Answered ChooserSession::begin(Answer answer, std::function<void()> showOwn) {
  // The new answer is put in place first, and the earlier one has already left answer_ when it is
  // called with nothing.
  if (auto earlier = std::exchange(answer_, std::move(answer))) earlier(std::nullopt);
  // The portal answers through the chooser it owns, so never after this session is gone; an answer to a
  // request that a newer one replaced is dropped.
  return [this, asked = ++serial_, showOwn = std::move(showOwn)](PortalFileChooser::Answer answer) {
    // The serial number catches a replaced request: the callback of request 1 holds 1 while
    // serial_ is 2. It does not change when answerOwn() completes a request, so the empty answer_
    // is tested too.
    if (asked != serial_ || !answer_) return;
    // In the unavailable case answer_ stays filled: showOwn() just puts up the app's dialog, and
    // the request is completed later through answerOwn().
    switch (answer.outcome) {
      case PortalFileChooser::Outcome::unavailable: return showOwn();
      case PortalFileChooser::Outcome::cancelled: return answerOwn(std::nullopt);
      case PortalFileChooser::Outcome::chosen: return answerOwn(std::move(answer.path));
    }
  };
}

void ChooserSession::askFolder(const FolderPanelRequest& request, Answer answer, std::function<void()> showOwn) {
  auto answered = begin(std::move(answer), std::move(showOwn));
  portal_->chooseFolder(QString::fromStdString(request.message), QString::fromStdString(request.confirmTitle),
                        request.startFolder, std::move(answered));
}

void ChooserSession::askSave(const SavePanelRequest& request, const std::filesystem::path& folder, Answer answer,
                             std::function<void()> showOwn) {
  auto answered = begin(std::move(answer), std::move(showOwn));
  // The filter follows the suggested name: "Report.pdf" gives ".pdf", which the portal is sent as
  // "*.[pP][dD][fF]".
  const QString extension = QString::fromStdString(std::filesystem::path(request.suggestedName).extension().string());
  portal_->saveFile(QString::fromStdString(request.message), QString::fromStdString(request.suggestedName),
                    QString::fromStdString(request.nameFilter), extension, folder, std::move(answered));
}

void ChooserSession::answerOwn(std::optional<std::filesystem::path> chosen) {
  // answer_ is emptied before the call, so a second answer does nothing and the callback may
  // itself begin a new request.
  if (auto answer = std::exchange(answer_, nullptr)) answer(std::move(chosen));
}

}  // namespace orvik
