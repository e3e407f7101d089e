/*
 * Turns the mailbox's folders, people and mails into rows of finished text for QML lists. Each
 * show() builds a complete new vector and hands it to replaceRows(), keeping the order it was
 * given, as nothing is sorted here. A view then reads one field at a time: roleNames() ties a QML
 * name to a role, and data() picks the row member for that role. A new field therefore needs a row
 * member, a role, a name, a case in data() and a value in show(), whose braces fill the row in
 * declaration order.
 */
#include "MailRows.hpp"

#include <QLocale>
#include <QTimeZone>

#include "AppModel/QmlValue.hpp"
#include "Calendar/LocalCalendar.hpp"
#include "Mail/MailTexts.hpp"

namespace orvik {

using namespace sundrelane;

namespace {

// A preview shows two lines at most, its line breaks as spaces: the start of a long body is enough.
constexpr qsizetype kPreviewCharacters = 400;

// The user's calendar, for the locale's own way of writing a time ("jmm") or a date and time.
LocalCalendar userCalendar() {
  // Zone and locale are read on each call, so a changed system setting reaches the rows with the
  // next show().
  return LocalCalendar(QTimeZone::systemTimeZoneId().toStdString(), QLocale::system().name().toStdString());
}

}  // namespace

QVariant MailFolderRows::data(const QModelIndex& index, int role) const {
  const MailFolderRow* row = rowAt(index);
  // An empty QVariant answers both an index without a row and, below, a role this list does not
  // have.
  if (!row) return {};
  switch (role) {
    case FolderRole: return row->folder;
    case TitleRole: return row->title;
    case UnreadRole: return row->unread;
    default: return {};
  }
}

QHash<int, QByteArray> MailFolderRows::roleNames() const {
  return {{FolderRole, "folder"}, {TitleRole, "title"}, {UnreadRole, "unread"}};
}

void MailFolderRows::show(const Mailbox& mailbox) {
  std::vector<MailFolderRow> next;
  int place = 0;
  // The place counts up from 0 in the order of allMailFolders, and it is this number that
  // FolderRole gives to QML. The raw value serves as the row's key and has no role.
  for (MailFolder folder : allMailFolders)
    next.push_back({qmlvalue::text(rawValue(folder)), place++, qmlvalue::text(title(folder)),
                    static_cast<int>(mailbox.unreadCount(folder))});
  replaceRows(std::move(next));
}

QVariant MailPeopleRows::data(const QModelIndex& index, int role) const {
  const MailPersonRow* row = rowAt(index);
  if (!row) return {};
  switch (role) {
    case KeyRole: return row->key;
    case NameRole: return row->name;
    case AddressRole: return row->address;
    case HelpRole: return row->help;
    default: return {};
  }
}

QHash<int, QByteArray> MailPeopleRows::roleNames() const {
  return {{KeyRole, "key"}, {NameRole, "name"}, {AddressRole, "address"}, {HelpRole, "help"}};
}

void MailPeopleRows::show(const std::vector<Persona>& personas) {
  std::vector<MailPersonRow> next;
  next.reserve(personas.size());
  for (const Persona& person : personas)
    next.push_back({qmlvalue::text(person.id.string()), qmlvalue::text(person.name), qmlvalue::text(person.address),
                    qmlvalue::text(MailTexts::personHelp(person))});
  replaceRows(std::move(next));
}

QVariant MailListRows::data(const QModelIndex& index, int role) const {
  const MailRow* row = rowAt(index);
  if (!row) return {};
  switch (role) {
    case KeyRole: return row->key;
    case CounterpartRole: return row->counterpart;
    case TimeRole: return row->time;
    case SubjectRole: return row->subject;
    case PreviewRole: return row->preview;
    case UnreadRole: return row->unread;
    case CanArchiveRole: return row->archive;
    case CanMoveToInboxRole: return row->toInbox;
    case CanTrashRole: return row->toTrash;
    default: return {};
  }
}

// Delegates find their values by these strings, so renaming one breaks the QML that uses it
// without an error from the C++ compiler.
QHash<int, QByteArray> MailListRows::roleNames() const {
  return {{KeyRole, "key"},         {CounterpartRole, "counterpart"}, {TimeRole, "time"},
          {SubjectRole, "subject"}, {PreviewRole, "preview"},         {UnreadRole, "unread"},
          {CanArchiveRole, "canArchive"}, {CanMoveToInboxRole, "canMoveToInbox"}, {CanTrashRole, "canTrash"}};
}

void MailListRows::show(const std::vector<MailMessage>& mails, const std::vector<Persona>& personas) {
  // Made once and used for the whole list, so its rows share one zone and locale.
  LocalCalendar::Formatter timeOf(userCalendar(), "jmm");
  std::vector<MailRow> next;
  next.reserve(mails.size());
  for (const MailMessage& mail : mails) {
    const MailTexts::RowActions actions = MailTexts::rowActions(mail);
    // The body is cut before simplified() runs, which bounds that work for long mails but can
    // leave fewer than 400 characters: a body that begins with 100 line breaks gives at most 300.
    // Runs of white space become one space, so "Hi", an empty line and "See you" read "Hi See
    // you".
    next.push_back({qmlvalue::text(mail.id.string()), qmlvalue::text(MailTexts::counterpart(mail, personas)),
                    qmlvalue::text(timeOf(mail.date)), qmlvalue::text(mail.subject),
                    qmlvalue::text(mail.body).left(kPreviewCharacters).simplified(), !mail.isRead, actions.archive, actions.toInbox, actions.toTrash});
  }
  replaceRows(std::move(next));
}

QVariant MailThreadRows::data(const QModelIndex& index, int role) const {
  const MailCardRow* row = rowAt(index);
  if (!row) return {};
  switch (role) {
    case KeyRole: return row->key;
    case SenderRole: return row->sender;
    case WhenRole: return row->when;
    case BodyRole: return row->body;
    default: return {};
  }
}

QHash<int, QByteArray> MailThreadRows::roleNames() const {
  return {{KeyRole, "key"}, {SenderRole, "sender"}, {WhenRole, "when"}, {BodyRole, "body"}};
}

void MailThreadRows::show(const std::vector<MailMessage>& thread, const std::vector<Persona>& personas) {
  LocalCalendar::Formatter whenOf(userCalendar(), "yMMMdjmm");
  std::vector<MailCardRow> next;
  next.reserve(thread.size());
  for (const MailMessage& mail : thread) {
    // Unlike the preview in MailListRows, the body goes in whole, with its line breaks.
    next.push_back({qmlvalue::text(mail.id.string()), qmlvalue::text(MailTexts::sender(mail, personas)),
                    qmlvalue::text(whenOf(mail.date)), qmlvalue::text(mail.body)});
  }
  replaceRows(std::move(next));
}

}  // namespace orvik
