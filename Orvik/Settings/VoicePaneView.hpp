#pragma once

#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

#include "PaneChoices.hpp"
#include "PaneView.hpp"

namespace orvik {

// One voice worth installing as the voice pane lists it: its name and package, its region and kind, and
// whether the speech service lists it.
struct VoiceSuggestionValue {
  Q_GADGET
  QML_VALUE_TYPE(voiceSuggestion)

  Q_PROPERTY(QString name MEMBER name)
  Q_PROPERTY(QString detail MEMBER detail)
  Q_PROPERTY(bool installed MEMBER installed)

 public:
  QString name;
  QString detail;
  bool installed = false;

  bool operator==(const VoiceSuggestionValue&) const = default;
};

// What the voice pane shows of the voice that reads aloud: the picker over the installed voices of the
// user's language (the first row, "", leaves the choice to the computer), the user's name for the voice
// the name field names, the speaking rate, whether a voice better than the robotic standard ones is
// installed, and the voices worth installing. The voices are read when the pane is made, when the speech
// service's list arrives and on refresh(); the rest follows the voice while it changes. Main thread only.
class VoicePaneView : public orvik::PaneView {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(QList<orvik::SettingChoiceValue> voiceChoices READ voiceChoices NOTIFY changed)
  Q_PROPERTY(QString voice READ voice WRITE setVoice NOTIFY changed)
  Q_PROPERTY(bool hasVoices READ hasVoices NOTIFY changed)
  Q_PROPERTY(QString voiceLabel READ voiceLabel WRITE setVoiceLabel NOTIFY changed)
  Q_PROPERTY(QString labelPlaceholder READ labelPlaceholder NOTIFY changed)
  Q_PROPERTY(double rate READ rate WRITE setRate NOTIFY changed)
  Q_PROPERTY(double slowestRate READ slowestRate CONSTANT)
  Q_PROPERTY(double fastestRate READ fastestRate CONSTANT)
  Q_PROPERTY(bool betterVoices READ betterVoices NOTIFY changed)
  Q_PROPERTY(QList<orvik::VoiceSuggestionValue> suggestions READ suggestions NOTIFY changed)

 public:
  explicit VoicePaneView(QObject* parent = nullptr);

  QList<SettingChoiceValue> voiceChoices() const;
  // The chosen voice's identifier, "" for none; setting "" stores none.
  QString voice() const;
  void setVoice(const QString& id);
  bool hasVoices() const { return !voices_.empty(); }
  // The user's name for the named voice (VoiceSettings::namedVoice), "" without one; setting it names it.
  QString voiceLabel() const;
  void setVoiceLabel(const QString& name);
  QString labelPlaceholder() const;
  double rate() const;
  void setRate(double rate);
  static double slowestRate();
  static double fastestRate();
  bool betterVoices() const;
  QList<VoiceSuggestionValue> suggestions() const;

  // Reads the installed voices again.
  Q_INVOKABLE void refresh();
  // Reads the test phrase aloud with the voice and rate as they are now.
  Q_INVOKABLE void hearIt();

  Q_SIGNAL void changed();

 private:
  void follow() override;
  const sundrelane::VoiceSettings::Voice* named() const;

  std::vector<sundrelane::VoiceSettings::Voice> voices_;
};

}  // namespace orvik
