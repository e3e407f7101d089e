#pragma once

#include <QDate>
#include <QObject>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "Base/StateView.hpp"
#include "Chat/ChatScreenState.hpp"

namespace orvik {

// A starter prompt on the empty chat: its title, the text it sends, and its symbol.
struct SuggestedPrompt {
  Q_GADGET
  QML_VALUE_TYPE(suggestedPrompt)

  Q_PROPERTY(QString title MEMBER title)
  Q_PROPERTY(QString text MEMBER text)
  Q_PROPERTY(QString symbol MEMBER symbol)

 public:
  QString title;
  QString text;
  QString symbol;

  bool operator==(const SuggestedPrompt&) const = default;
};

// What an empty chat offers to start with, and the rules of the header's quick buttons, from the
// ChatScreenState `model`. Main thread only.
class EmptyStateView : public orvik::StateView {
  Q_OBJECT
  QML_ELEMENT

  // The day whose suggestions show; today unless set.
  Q_PROPERTY(QDate day READ day WRITE setDay NOTIFY dayChanged)
  // Four starter prompts: the document's when one is attached, then the Library's when a section is open,
  // then general ones that move on each day.
  Q_PROPERTY(QList<orvik::SuggestedPrompt> suggestions READ suggestions NOTIFY suggestionsChanged)
  // The quick buttons show only their symbols while both side columns show; all are disabled while an
  // extraction runs.
  Q_PROPERTY(bool quickIconOnly READ quickIconOnly NOTIFY quickChanged)
  Q_PROPERTY(bool quickEnabled READ quickEnabled NOTIFY quickChanged)

 public:
  explicit EmptyStateView(QObject* parent = nullptr);

  QDate day() const;
  void setDay(QDate day);

  QList<SuggestedPrompt> suggestions() const;
  bool quickIconOnly() const;
  bool quickEnabled() const;

  // The search card: opens the command palette.
  Q_INVOKABLE void openSearch();

  Q_SIGNAL void dayChanged();
  // The open chat's attachments, the open Library sections or the day.
  Q_SIGNAL void suggestionsChanged();
  // The side columns and whether an extraction runs.
  Q_SIGNAL void quickChanged();

 protected:
  void follow() override;

 private:
  // The host of the followed state, or nullptr without one.
  ChatScreenHost* host() const;

  QDate day_;
};

}  // namespace orvik
