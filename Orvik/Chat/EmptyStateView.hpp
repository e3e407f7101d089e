#pragma once

#include <QDate>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "Base/StateView.hpp"
#include "Chat/ChatScreenState.hpp"

namespace orvik {

// What an empty chat offers to start with, and the rules of the header's quick buttons, from the
// ChatScreenState `model`. Main thread only.
class EmptyStateView : public orvik::StateView {
  Q_OBJECT
  QML_ELEMENT

  // The day whose suggestions show; today unless set.
  Q_PROPERTY(QDate day READ day WRITE setDay NOTIFY dayChanged)
  // Four starter prompts {title, text, symbol}: the document's when one is attached, then the Library's
  // when a section is open, then general ones that move on each day.
  Q_PROPERTY(QVariantList suggestions READ suggestions NOTIFY suggestionsChanged)
  // The quick buttons show only their symbols while both side columns show; all are disabled while an
  // extraction runs.
  Q_PROPERTY(bool quickIconOnly READ quickIconOnly NOTIFY quickChanged)
  Q_PROPERTY(bool quickEnabled READ quickEnabled NOTIFY quickChanged)

 public:
  explicit EmptyStateView(QObject* parent = nullptr);

  QDate day() const;
  void setDay(QDate day);

  QVariantList suggestions() const;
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
