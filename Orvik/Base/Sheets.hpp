#pragma once

#include <QAbstractListModel>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <string_view>
#include <vector>

class QQmlEngine;
class QJSEngine;

namespace orvik {

// The name of one sheet or confirmation over the main window. Each feature declares its own as constants
// beside its sheets; the key is what the sheet's QML asks about.
struct SheetId {
  const char* key;
  friend bool operator==(SheetId a, SheetId b) { return std::string_view(a.key) == std::string_view(b.key); }
};

// The sheets whose QML has been made, in the order they first came up: each row's key and QML address.
// Rows are only ever added, so the host keeps every sheet it made.
class SheetList : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by Sheets")

 public:
  enum Role { KeyRole = Qt::UserRole + 1, SourceRole, TakesViewRole };

  explicit SheetList(QObject* parent = nullptr) : QAbstractListModel(parent) {}

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  bool contains(const QString& key) const;
  void append(const QString& key, const QUrl& source, bool takesView);

 private:
  struct Row {
    QString key;
    QUrl source;
    bool takesView;
  };
  std::vector<Row> rows_;
};

// Which sheets are up, for the window's sheet host. Each feature adds its sheets: the QML, made the first
// time the sheet comes up rather than at start; and, for a sheet that shows a request its feature holds
// (a draft to review, a chat to delete), whether that request stands and what closing the sheet writes
// back, re-read on `refresh`, which the feature's change signal calls. Every other sheet is up between
// `open` and `close`; a sheet no feature added can still be opened and closed, with nothing to make.
// Main thread only.
class Sheets : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

  // The keys of the sheets up now.
  Q_PROPERTY(QStringList up READ up NOTIFY upChanged)
  Q_PROPERTY(orvik::SheetList* built READ built CONSTANT)

 public:
  // A sheet over a request its feature holds.
  struct Held {
    std::function<bool()> up;
    std::function<void()> close;
  };
  // What the host makes: the sheet's QML, found under the app's modules (`"Help/HelpSheet.qml"`), and
  // whether it takes the window's ContentView as `view`.
  struct Source {
    const char* path = nullptr;
    bool takesView = false;
  };

  // No default: the engine would make its own singleton rather than ask create() for this one.
  explicit Sheets(QObject* parent);

  // Adds the sheet `id` with its QML (none: the host draws it itself); `held` when its feature holds
  // what it shows. Adding an id again replaces what was added before.
  void add(SheetId id, Source source, Held held = {});
  // Brings the sheet up, or takes it down the way closing it does; a held sheet's own request decides
  // when it comes up, so opening one does nothing.
  void open(SheetId id);
  void close(SheetId id);
  void setUp(SheetId id, bool up) { up ? open(id) : close(id); }
  bool isUp(SheetId id) const;
  // Reads the held sheets' requests again.
  void refresh();
  // Forgets every sheet added, as their features go; the sheets already made stay.
  void clear();

  QStringList up() const { return up_; }
  SheetList* built() { return &built_; }

  // Whether the sheet `key` is among `up`. A QML binding hands it `Sheets.up` so that it follows the list's
  // change: `Sheets.holds(Sheets.up, name)`.
  Q_INVOKABLE bool holds(const QStringList& up, const QString& key) const { return up.contains(key); }

  // The host's close: what a sheet's Escape or Close button writes back.
  Q_INVOKABLE void closeSheet(const QString& key);

  Q_SIGNAL void upChanged();

  // The QML singleton: the instance the App handed the engine.
  static Sheets* create(QQmlEngine* engine, QJSEngine*);

 private:
  struct Entry {
    QString key;
    QUrl source;
    bool takesView = false;
    Held held;
    bool opened = false;  // a sheet without a held request: up while opened
  };
  Entry* find(const QString& key);
  const Entry* find(const QString& key) const;
  Entry& entry(SheetId id);

  std::vector<Entry> entries_;
  QStringList up_;
  SheetList built_;
};

}  // namespace orvik
