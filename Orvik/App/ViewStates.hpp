#pragma once

#include <memory>

#include "Base/NoticeBanner.hpp"
#include "Chat/ChatScreenState.hpp"
#include "Help/HelpState.hpp"
#include "Main/MainState.hpp"
#include "Privacy/ReviewState.hpp"
#include "SidePanel/SidePanelState.hpp"
#include "Sidebar/SidebarState.hpp"

class QQmlEngine;

namespace orvik {

class App;

// The states of the window's own views (the main window's sheets, the sidebar, the side panel, the chat
// page, the notice banner, the help, the privacy review), with the hosts through which they reach the rest of the app, and the
// relays of the changes they follow. Part of the App, made after its feature states, so that the views hear
// a change after the features it changes in turn; main thread only.
class ViewStates {
 public:
  explicit ViewStates(App& app);
  ~ViewStates();
  ViewStates(const ViewStates&) = delete;
  ViewStates& operator=(const ViewStates&) = delete;

  MainState& main() noexcept { return *main_; }
  SidebarState& sidebar() noexcept { return *sidebar_; }
  SidePanelState& sidePanel() noexcept { return *sidePanel_; }
  ChatScreenState& chatScreen() noexcept { return *chatScreen_; }
  NoticeBanner& noticeBanner() noexcept { return *noticeBanner_; }
  HelpState& help() noexcept { return *help_; }
  ReviewState& review() noexcept { return *review_; }

  // Makes the views' states the singletons of `engine`'s QML; before the engine loads anything.
  void expose(QQmlEngine& engine);

 private:
  class ModelMainHost;
  class ModelSidebarHost;
  class ModelSidePanelHost;
  class ModelChatScreenHost;
  class ModelNoticeBannerHost;
  class ModelHelpHost;
  class ModelReviewHost;

  void connectMain(App& app);
  void connectSidebar(App& app);
  void connectSidePanel(App& app);
  void connectChatScreen(App& app);
  void connectNoticeBanner(App& app);
  void connectHelp(App& app);
  void connectReview(App& app);

  // Each host outlives the state that holds it.
  std::unique_ptr<MainHost> mainHost_;
  std::unique_ptr<MainState> main_;
  std::unique_ptr<SidebarHost> sidebarHost_;
  std::unique_ptr<SidebarState> sidebar_;
  std::unique_ptr<SidePanelHost> sidePanelHost_;
  std::unique_ptr<SidePanelState> sidePanel_;
  std::unique_ptr<ChatScreenHost> chatScreenHost_;
  std::unique_ptr<ChatScreenState> chatScreen_;
  std::unique_ptr<NoticeBannerHost> noticeBannerHost_;
  std::unique_ptr<NoticeBanner> noticeBanner_;
  std::unique_ptr<HelpHost> helpHost_;
  std::unique_ptr<HelpState> help_;
  std::unique_ptr<ReviewHost> reviewHost_;
  std::unique_ptr<ReviewState> review_;
};

}  // namespace orvik
