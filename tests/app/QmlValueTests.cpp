#include <gtest/gtest.h>

#include <QDateTime>
#include <QMetaProperty>
#include <QSet>
#include <QSignalSpy>

#include "AppModel/AppModel.hpp"
#include "FakeTimers.hpp"
#include "Platform/NetworkGate.hpp"
#include "support/TempDir.hpp"

namespace qml_value_tests {

using namespace orvik;
using namespace sundrelane;

namespace {

class QmlValueTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  std::unique_ptr<AppModel> model = std::make_unique<AppModel>(std::make_shared<SettingsStore>(dir / "settings.json"), [] {
    Services services;
    services.timers = std::make_unique<test::FakeTimers>(std::make_shared<test::FakeTimers::Clock>());
    return services;
  }());

  // What QML reaches `property` on: the preferences for a setting (AppModel.preferences), else the model.
  QObject* holder(const char* property) const {
    QObject* preferences = &model->preferences();
    return preferences->metaObject()->indexOfProperty(property) >= 0 ? preferences : model.get();
  }
  QVariant read(const char* property) const { return holder(property)->property(property); }
};

TEST_F(QmlValueTest, QmlReadsEachKindOfValueInItsOwnForm) {
  Conversation chat = Conversation::started(false, false);
  chat.title = "Plans";

  EXPECT_EQ(read("showSidebar"), QVariant(true));
  EXPECT_EQ(read("sidebarWidth"), QVariant(252.0));
  EXPECT_EQ(read("historyLimit"), QVariant::fromValue(qint64{0}));
  EXPECT_EQ(read("sidebarMode"), QVariant(QStringLiteral("chats")));
  EXPECT_EQ(read("selectedID"), QVariant(QString()));
  EXPECT_EQ(read("store"), QVariant(false));
  EXPECT_EQ(read("hiddenTabs"), QVariant(QStringList{}));
  EXPECT_EQ(read("tabOrder").toList().first(), QVariant(QStringLiteral("search")));
  EXPECT_EQ(toQml(sundrelane::currentDate()).toDateTime().timeSpec(), Qt::UTC);

  model->preferences().setGlobalShortcut(ShortcutKey{16, 0x1800, "Meta+Alt+Y"});
  const auto shortcut = read("globalShortcut").value<ShortcutKeyValue>();
  EXPECT_EQ(shortcut.keyCode, 16);
  EXPECT_EQ(shortcut.display, QStringLiteral("Meta+Alt+Y"));

  EXPECT_EQ(read("vpnStatus"), QVariant(QStringLiteral("unknown")));

  // Records without a stored form show their fields.
  const Uuid lockedID = Uuid::random();
  const types::LockedHeaderMap headers{{lockedID, LockedChatHeader{lockedID, Date{}, true}}};
  const QVariantMap header = toQml(headers).toMap().value(QString::fromStdString(lockedID.string())).toMap();
  EXPECT_EQ(header.value("hidden"), QVariant(true));
  model->sending().setPendingReview(PendingSend{Uuid::random(), "Call Anna", {PIIFinding{PIIKind::personName, "Anna", {5, 4}}},
                                      std::nullopt, chat.id, ProviderKind::openai, {}, {}, {}});
  const QVariantMap review = toQml(model->sending().pendingReview()).toMap();
  EXPECT_EQ(review.value("providerKind").toString(), QStringLiteral("openai"));
  const QVariantMap finding = review.value("findings").toList().value(0).toMap();
  EXPECT_EQ(finding.value("kind").toString(), QStringLiteral("personName"));
  EXPECT_EQ(finding.value("location").toInt(), 5);

  const QVariantList chats = toQml(types::ConversationList{chat}).toList();
  ASSERT_EQ(chats.size(), 1);
  EXPECT_EQ(chats.first().toMap().value("title").toString(), QStringLiteral("Plans"));
  EXPECT_EQ(chats.first().toMap().value("id").toString(), QString::fromStdString(chat.id.string()));
}

TEST_F(QmlValueTest, QmlWritesGoThroughTheSettersAndWrongFormsChangeNothing) {
  QSignalSpy opening(&model->preferences(), &Preferences::openingPageChanged);
  struct Case {
    const char* property;
    QVariant value;
    bool taken;
  };
  const std::vector<Case> cases = {
      {"openingPage", QStringLiteral("friends"), true},
      {"openingPage", QStringLiteral("nowhere"), false},
      {"openingPage", 2, false},
      {"showSidebar", false, true},
      {"sidebarWidth", 300.5, true},
      {"historyLimit", 3, true},
      {"historyLimit", 1e30, false},
      {"voiceShortcut", QVariant::fromValue(ShortcutKeyValue{}), true},
      // QML clears a hot key but never records one.
      {"globalShortcut", QVariant::fromValue(ShortcutKeyValue{16, 0x1800, QStringLiteral("Meta+Alt+Y")}), false},
      {"hiddenTabs", QVariantList{QStringLiteral("rss"), QStringLiteral("mail")}, true},
      {"hiddenTabs", QVariantList{QStringLiteral("rss"), QStringLiteral("moon")}, false},
      {"selectedID", QStringLiteral("not an id"), false},
      // What none reads as is none.
      {"pageOpenedFromChat", QString(), true},
  };
  model->preferences().setVoiceShortcut(ShortcutKey{17, 0x1800, "Meta+Alt+V"});
  model->setPageOpenedFromChat(Uuid::random());
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.property) + " = " + c.value.toString().toStdString());
    const QVariant before = read(c.property);
    holder(c.property)->setProperty(c.property, c.value);
    if (!c.taken) {
      EXPECT_EQ(read(c.property), before);
    }
  }
  EXPECT_EQ(model->preferences().openingPage(), OpeningPage::friends);
  EXPECT_EQ(opening.count(), 1);
  EXPECT_FALSE(model->preferences().showSidebar());
  EXPECT_EQ(model->preferences().sidebarWidth(), 300.5);
  EXPECT_EQ(model->preferences().historyLimit(), 3);
  EXPECT_EQ(model->preferences().hiddenTabs(), (std::set<SidebarTab>{SidebarTab::rss, SidebarTab::mail}));
  EXPECT_EQ(model->preferences().voiceShortcut(), std::nullopt);
  EXPECT_EQ(model->pageOpenedFromChat(), std::nullopt);
  EXPECT_EQ(model->defaults->readReal("sidebarWidth"), 300.5);  // written like any assignment
  NetworkGate::shared().configure(false, VPNStatus::unknown);
}

// A property QML cannot type (an opaque variant, a 64-bit integer) is one that qmllint cannot check.
TEST_F(QmlValueTest, EveryPublishedPropertyHasATypeQmlKnows) {
  const QSet<QByteArray> plain{"bool", "int", "double", "QString", "QStringList"};
  for (const QObject* object : {static_cast<const QObject*>(&model->preferences()), static_cast<const QObject*>(model.get())}) {
    const QMetaObject* meta = object->metaObject();
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
      const QMetaProperty property = meta->property(i);
      SCOPED_TRACE(property.name());
      const auto flags = property.metaType().flags();
      EXPECT_TRUE(plain.contains(property.typeName()) || flags.testFlag(QMetaType::IsGadget) ||
                  flags.testFlag(QMetaType::PointerToQObject))
          << property.typeName();
    }
  }
}

}  // namespace

}  // namespace qml_value_tests
