#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "Base/StateLink.hpp"
#include "LibraryState.hpp"
#include "Library/DiffLine.hpp"
#include "Library/PageVersion.hpp"

namespace orvik {

class RichTextModel;

// A page linking to the shown one: its path, and its label in its own section.
struct BacklinkValue {
  Q_GADGET
  QML_VALUE_TYPE(backlink)

  Q_PROPERTY(QString path MEMBER path)
  Q_PROPERTY(QString label MEMBER label)

 public:
  QString path;
  QString label;

  bool operator==(const BacklinkValue&) const = default;
};

// A stored version of the shown page: its id, its date as shown and whether it is the one compared.
struct PageVersionValue {
  Q_GADGET
  QML_VALUE_TYPE(pageVersion)

  Q_PROPERTY(QString id MEMBER id)
  Q_PROPERTY(QString date MEMBER date)
  Q_PROPERTY(bool comparing MEMBER comparing)

 public:
  QString id;
  QString date;
  bool comparing = false;

  bool operator==(const PageVersionValue&) const = default;
};

// One line of a comparison: "added", "removed" or "same", and its text with its prefix ("+ ", "− " or two
// spaces).
struct DiffRowValue {
  Q_GADGET
  QML_VALUE_TYPE(diffRow)

  Q_PROPERTY(QString kind MEMBER kind)
  Q_PROPERTY(QString text MEMBER text)

 public:
  QString kind;
  QString text;

  bool operator==(const DiffRowValue&) const = default;
};

// The Library page reader's rules for its QML: what it shows (the open page, the home of the Library or
// the empty state), the page's header, text, backlinks and stored versions, the comparison of one stored
// version with the current text, and the operations on the shown page. The comparison is this view's
// own state: it starts closed and closes when another page is shown. Main thread only.
class ReaderView : public QObject {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(QObject* model READ model WRITE setModel NOTIFY modelChanged)
  // "page" with a page shown, "home" with sections open and none shown, "empty" without an open section.
  Q_PROPERTY(QString state READ state NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  // The page's location (its path) and "· updated <date>" (empty for a page without a date).
  Q_PROPERTY(QString location READ location NOTIFY changed)
  Q_PROPERTY(QString updated READ updated NOTIFY changed)
  // "#tag  #tag", empty without tags.
  Q_PROPERTY(QString tags READ tags NOTIFY changed)
  // The rendered text's blocks (a RichTextModel) for RichText.
  Q_PROPERTY(QObject* blocks READ blocks CONSTANT)
  Q_PROPERTY(QColor linkColour READ linkColour WRITE setLinkColour NOTIFY linkColourChanged)
  // The pages linking here.
  Q_PROPERTY(QList<orvik::BacklinkValue> backlinks READ backlinks NOTIFY changed)
  // The stored versions, newest first.
  Q_PROPERTY(QList<orvik::PageVersionValue> versions READ versions NOTIFY changed)
  // The lines of the open comparison.
  Q_PROPERTY(QList<orvik::DiffRowValue> diffRows READ diffRows NOTIFY changed)
  // The page was opened from a chat that is still there: "Back to the chat" shows.
  Q_PROPERTY(bool canReturnToChat READ canReturnToChat NOTIFY returnChanged)

 public:
  explicit ReaderView(QObject* parent = nullptr);

  QObject* model() const;
  void setModel(QObject* model);
  QString state() const;
  QString title() const;
  QString location() const;
  QString updated() const;
  QString tags() const;
  QObject* blocks() const;
  QColor linkColour() const { return linkColour_; }
  void setLinkColour(const QColor& colour);
  QList<BacklinkValue> backlinks() const;
  QList<PageVersionValue> versions() const;
  QList<DiffRowValue> diffRows() const;

  // "Compare" / "Hide changes" of the version at `index`: closes its open comparison, or reads the version
  // and compares it with the current text (the current text as removed lines, the version's as added). A
  // version that cannot be read changes nothing. The last click wins.
  Q_INVOKABLE void compare(int index);
  // "Restore this version" of the version at `index`; an open comparison is worked out again afterwards.
  Q_INVOKABLE void restore(int index);
  // "Delete Page" of the confirmation.
  Q_INVOKABLE void deletePage();
  Q_INVOKABLE void reveal();
  Q_INVOKABLE void openInObsidian();
  // A "Linked from" row: opens that page of the same section.
  Q_INVOKABLE void openBacklink(const QString& path);
  // A link in the page's text: a page link opens its page; any other link is refused (false).
  Q_INVOKABLE bool openLink(const QString& url);
  bool canReturnToChat() const;
  // "Back to the chat": the chat the page was opened from (LibraryState::returnToChat).
  Q_INVOKABLE void returnToChat();

  Q_SIGNAL void modelChanged();
  Q_SIGNAL void changed();
  Q_SIGNAL void linkColourChanged();
  Q_SIGNAL void returnChanged();

 private:
  void pageShown();
  // Reads `version` and shows its comparison with the shown text, unless a later click came first.
  void startComparison(sundrelane::PageVersion version);

  StateLink<LibraryState> library_;
  RichTextModel* blocks_;
  QColor linkColour_{0x2f, 0x6f, 0xd6};
  std::optional<PageRef> shownRef_;
  std::optional<sundrelane::PageVersion> compared_;
  std::vector<sundrelane::DiffLine> diff_;
  std::uint64_t comparisons_ = 0;
};

}  // namespace orvik
