#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <string>
#include <vector>

#include "Base/StateLink.hpp"
#include "Chat/ChatScreenState.hpp"
#include "Chat/FrameCoalescer.hpp"
#include "Base/RichTextModel.hpp"
#include "Models/ChatMessage.hpp"
#include "Platform/Dates.hpp"
#include "Platform/Uuid.hpp"

namespace orvik {

// The rows of the open chat for the message list. The chat is a list of entries: one per stored message,
// then the digest row while documents are digested, the "Searching my Library…" row while the Library is
// searched for this chat, and the live entry of a reply streaming into this chat (a thinking row until the
// first answer text, then a live answer). A user's message, a progress row and the thinking row are one
// row each; an answer is a row per part, so that the list makes items only for the parts in view however
// long the answer grows: its reasoning's disclosure (when it has reasoning), one row per block of its
// rendered text, and its actions. Rows change through row signals only: a changed entry updates its rows
// with the roles that changed, its blocks as RichTextModel::splice says, and only a switch to another chat
// resets the list. A finished reply turns the rows of its live answer into the stored answer's in place.
// The streamed text (the send pipeline's reply) reaches the list at most once a frame (FrameCoalescer); each update
// builds only the entries after the stored messages, and renders only the open end of the answer. Main
// thread only.
class MessageListModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(QObject* model READ model WRITE setModel NOTIFY modelChanged)
  // The colour of page links in the rendered text.
  Q_PROPERTY(QColor linkColour READ linkColour WRITE setLinkColour NOTIFY linkColourChanged)
  // The selected chat's id in upper-case text, or "" with none.
  Q_PROPERTY(QString conversationID READ conversationID NOTIFY shapeChanged)
  // The selected chat has no messages and no reply streams into it.
  Q_PROPERTY(bool showsEmptyState READ showsEmptyState NOTIFY shapeChanged)
  // The number of stored messages of the selected chat, -1 with none selected.
  Q_PROPERTY(int messageCount READ messageCount NOTIFY messageCountChanged)

 public:
  // What a row shows; the list picks its delegate by it.
  enum RowKind {
    UserMessage,   // a user's message, whole
    Reasoning,     // the disclosure of an answer's reasoning
    TextBlock,     // one block of an answer's text
    Actions,       // an answer's actions and sources
    Activity,      // a progress row
    Thinking,      // the live reply before its first answer text
  };
  Q_ENUM(RowKind)
  // The space above a row: the first row of an entry is apart from the entry before it; an answer's
  // blocks are as far apart as its paragraphs, and its other parts a little.
  enum Gap { EntryGap, PartGap, BlockGap };
  Q_ENUM(Gap)

  enum RowRole {
    KindRole = Qt::UserRole + 1,  // RowKind
    GapRole,                      // Gap
    LiveRole,                     // the row belongs to the live answer
    RoleRole,                     // "user", "assistant" or "system"
    TextRole,
    SpeakingRole,                 // the row's text is the one being read aloud (ChatScreenHost::speakingText)
    BlocksRole,                   // a user's message: a RichTextModel of its text; else []
    BlockRole,                    // an answer's block: its map (RichTextBlocks::blocks); else null
    BlockKindRole,                // an answer's block: its RichTextModel::BlockKind; else -1
    SourcesRole,
    ThoughtTextRole,
    ThoughtSecondsRole,
    RatingRole,                   // 1, -1, or 0 when not rated
    MessageIndexRole,             // -1 for rows of no stored message
    LabelRole,                    // the activity row's sentence
    StartedAtRole,                // the thinking row's start, or null
    ThinkingTailRole,             // the thinking row's reasoning, its last 1600 characters
  };

  explicit MessageListModel(QObject* parent = nullptr);
  ~MessageListModel() override;

  QObject* model() const;
  void setModel(QObject* model);
  QColor linkColour() const { return linkColour_; }
  void setLinkColour(const QColor& colour);
  QString conversationID() const;
  bool showsEmptyState() const;
  int messageCount() const { return messageCount_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // The text of the message that row `row` belongs to, or "" for no such row. The answer's actions read
  // it when they are used: a QML property holding a long streamed text would be copied into the script
  // engine's heap at every update.
  Q_INVOKABLE QString textAt(int row) const;

  // Brings a waiting streamed update in now (tests and benchmarks).
  Q_INVOKABLE void flushStream() { stream_.flushNow(); }

  Q_SIGNAL void modelChanged();
  Q_SIGNAL void linkColourChanged();
  Q_SIGNAL void shapeChanged();
  Q_SIGNAL void messageCountChanged();
  // The streamed text changed: the list follows it to the end.
  Q_SIGNAL void streamed();
  // A reply that streamed into the shown chat was stored: its words without markup, for a screen reader to
  // read once (never token by token).
  Q_SIGNAL void answered(const QString& words);

  // One message or progress item of the chat, shown as one row or more.
  struct Entry {
    enum class Kind { message, activity, thinking, live };
    Kind kind = Kind::message;
    sundrelane::Role role = sundrelane::Role::assistant;
    std::string text;
    std::vector<std::string> sources;
    std::optional<Thought> thought;
    std::optional<long long> rating;
    std::optional<int> messageIndex;
    std::string label;
    std::optional<sundrelane::Date> startedAt;

    bool operator==(const Entry&) const = default;
  };

 private:
  // An entry with what its rows show.
  struct Shown;
  // Where a row is: its entry and its place among the entry's rows.
  struct Place {
    std::size_t entry = 0;
    int offset = 0;
  };

  // Rebuilds every entry from the model and applies the difference.
  void sync();
  // Rebuilds the entries after the stored messages only.
  void syncTail();
  std::vector<Entry> tailEntries() const;
  bool showsLiveReply() const;
  void tellStoredReply();
  // Makes `wanted` the entries from entry `from` on: changed entries are updated in place, then entries
  // are added or removed at the end.
  void apply(std::vector<Entry> wanted, std::size_t from);
  // Makes `now` entry `i`, announcing the rows that change.
  void update(std::size_t i, Entry now);
  // Replaces entry `i` by `now` (an entry of another shape): its rows go and the new ones come.
  void replace(std::size_t i, Shown now);
  // Shows `blocks` as the blocks of answer `i` from block `from` on.
  void spliceBlocks(std::size_t i, qsizetype from, const QVariantList& blocks);
  Shown make(Entry entry) const;
  // Recounts the first rows of the entries after entry `i`.
  void recount(std::size_t i);
  Place place(int row) const;
  // Signals `roles` of the rows from `first` to `last` (included) when there are any.
  void changed(int first, int last, const QList<int>& roles);
  // The user's message `i` rendered, made when first asked for.
  RichTextModel* bubbleOf(std::size_t i) const;
  // Lets the rendered texts of entries `from` to `to` (not included) go.
  void dropBubbles(std::size_t from, std::size_t to);

  StateLink<ChatScreenState> model_;
  QColor linkColour_{0x2f, 0x6f, 0xd6};
  std::vector<Shown> shown_;
  std::vector<int> firstRows_{0};  // the first row of each entry, then the row count
  std::optional<sundrelane::Uuid> shownChat_;
  std::size_t storedEntries_ = 0;
  int messageCount_ = -1;
  // Whether a live reply was shown at the last change, whether one appeared whose stored answer has not been
  // told yet, and the chat's message count when it appeared.
  bool liveShown_ = false;
  bool replyPending_ = false;
  int countBeforeReply_ = 0;
  bool emptyState_ = false;
  FrameCoalescer stream_;
};

}  // namespace orvik
