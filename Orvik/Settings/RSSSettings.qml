import QtQuick
import QtQuick.Layouts
import Orvik
import Orvik.Settings

// The RSS Reader pane: whether the reader has its place in the sidebar, the order of its articles, how
// many feeds are followed, and where its data lives and which keys open it.
SettingsForm {
    id: form
    objectName: "rssSettings"

    FeedsPaneView { id: feeds; model: SettingsState }

    FormSection {
        header: SettingsWords.rssHeader
        PlaceSwitch { objectName: "showRSS"; place: "rss"; text: SettingsWords.showRSS }
        SettingPicker {
            target: feeds
            setting: "sort"
            boxName: "feedSort"
            choices: PaneChoices.feedSorts
            label: SettingsWords.sortArticlesBy
        }
        ValueRow { objectName: "feedCount"; label: SettingsWords.feedsLabel; value: feeds.feedCount }
        Note { text: SettingsWords.rssNote }
        Note { text: SettingsWords.rssKeys }
    }
}
