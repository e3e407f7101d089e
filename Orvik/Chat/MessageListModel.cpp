/*
 * Builds the entries wanted for the open chat from its messages and the send pipeline, compares
 * them with those shown and signals the rows that differ. A change of the stored chat goes through
 * sync, one of the reply or of progress through syncTail; both hand their entries to apply, except
 * that a switch of chat resets the list. Reading goes the other way: data asks place for the entry
 * and offset of a row, and Shown tells which part lies there. Both directions rest on firstRows_,
 * so a change in an entry's row count needs recount before the matching end signal, when views
 * read the model again.
 */
#include "Chat/MessageListModel.hpp"

#include <QDateTime>
#include <QQmlEngine>

#include <algorithm>
#include <chrono>
#include <utility>

#include "AppModel/QmlValue.hpp"
#include "Voice/SpeechText.hpp"
#include "Platform/Text.hpp"

namespace orvik {

using namespace sundrelane;

namespace {

using qmlvalue::text;
using Entry = MessageListModel::Entry;
using M = MessageListModel;

// The reasoning shown while thinking is kept short: only its end is drawn.
constexpr std::size_t thinkingTailCharacters = 1600;

// How an entry is drawn: an entry that changes shape is made again.
enum class Shape { user, answer, activity, thinking };

// A live reply and a stored answer share a shape, so a finished reply is updated in place, while
// the step from thinking to live changes the shape and goes through replace. A message of any role
// but user is drawn as an answer.
Shape shapeOf(const Entry& entry) {
  switch (entry.kind) {
    case Entry::Kind::activity: return Shape::activity;
    case Entry::Kind::thinking: return Shape::thinking;
    case Entry::Kind::live: return Shape::answer;
    case Entry::Kind::message: break;
  }
  return entry.role == Role::user ? Shape::user : Shape::answer;
}

// The roles whose values differ between two forms of one entry of one shape.
QList<int> changedRoles(const Entry& was, const Entry& now) {
  QList<int> roles;
  if (was.kind != now.kind) roles << M::LiveRole;
  if (was.role != now.role) roles << M::RoleRole;
  if (was.text != now.text) {
    // SpeakingRole is worked out by comparing the entry's text with the spoken one, so new text
    // can change it too.
    roles << M::TextRole << M::SpeakingRole;
    if (now.kind == Entry::Kind::thinking) roles << M::ThinkingTailRole;
  }
  if (was.sources != now.sources) roles << M::SourcesRole;
  if (was.thought != now.thought) roles << M::ThoughtTextRole << M::ThoughtSecondsRole;
  if (was.rating != now.rating) roles << M::RatingRole;
  if (was.messageIndex != now.messageIndex) roles << M::MessageIndexRole;
  if (was.label != now.label) roles << M::LabelRole;
  if (was.startedAt != now.startedAt) roles << M::StartedAtRole;
  return roles;
}

// The roles of `roles` that are also in `among`.
QList<int> only(const QList<int>& roles, std::initializer_list<int> among) {
  QList<int> out;
  for (int role : roles)
    if (std::find(among.begin(), among.end(), role) != among.end()) out << role;
  return out;
}

}  // namespace

struct MessageListModel::Shown {
  Entry entry;
  Shape shape = Shape::user;
  // An answer: its text's blocks, kept up to date from the open end of the text, and whether its reasoning
  // has a row.
  std::optional<RichTextBlocks::Growing> growing;
  QVariantList blocks;
  bool thought = false;
  // A user's message: its rendered text for the bubble, made when first asked for (owned by the list).
  mutable RichTextModel* bubble = nullptr;

  // An answer with reasoning and three blocks has 1 + 3 + 1 = 5 rows. One without either still has
  // its actions row, so no entry has zero rows; place relies on that.
  int rows() const { return shape == Shape::answer ? (thought ? 1 : 0) + static_cast<int>(blocks.size()) + 1 : 1; }
  // The space above row `offset` of this entry: an answer's blocks after its first are a paragraph's
  // space apart.
  Gap gap(int offset) const {
    // With reasoning and three blocks, offset 0 gets EntryGap, offset 1 (block 0) PartGap, offsets
    // 2 and 3 (blocks 1 and 2) BlockGap, and offset 4, the actions, PartGap because block 3 is
    // past the end.
    const qsizetype block = offset - (thought ? 1 : 0);
    return offset == 0 ? EntryGap : block > 0 && block < blocks.size() ? BlockGap : PartGap;
  }
};

MessageListModel::MessageListModel(QObject* parent) : QAbstractListModel(parent), stream_([this] { syncTail(); }) {}

MessageListModel::~MessageListModel() = default;

QObject* MessageListModel::model() const { return model_.get(); }

void MessageListModel::setModel(QObject* object) {
  if (!model_.follow(object)) return;
  if (model_) {
    // Three reactions by cost: changes that can touch stored messages rebuild everything, progress
    // and reply state rebuild the tail at once, and streamed text waits for the frame timer.
    const auto whole = [this] { sync(); };
    const auto tail = [this] { syncTail(); };
    const auto streamedPiece = [this] { stream_.touch(); };
    model_.on(&ChatScreenState::conversationsChanged, this, whole);
    model_.on(&ChatScreenState::selectedIDChanged, this, whole);
    SendPipeline& sending = model_->host().sending();
    model_.keep(connect(&sending, &SendPipeline::thoughtsChanged, this, whole));
    model_.keep(connect(&sending, &SendPipeline::isDigestingChanged, this, tail));
    model_.keep(connect(&sending, &SendPipeline::digestStatusChanged, this, tail));
    model_.keep(connect(&sending, &SendPipeline::retrievalChanged, this, tail));
    model_.keep(connect(&sending.reply(), &ReplyStream::stateChanged, this, tail));
    model_.keep(connect(&sending.reply(), &ReplyStream::textChanged, this, streamedPiece));
    model_.on(&ChatScreenState::speakingTextChanged, this, [this] {
      // Any row may hold the text that started or stopped being spoken, so all of them are
      // announced; an empty list has no valid last index to name.
      if (rowCount() > 0) changed(0, rowCount() - 1, {SpeakingRole});
    });
  }
  // Also runs when the model was taken away: no chat is wanted then, so a shown chat is cleared by
  // the reset.
  sync();
  emit modelChanged();
}

void MessageListModel::setLinkColour(const QColor& colour) {
  if (colour == linkColour_) return;
  linkColour_ = colour;
  for (std::size_t i = 0; i < shown_.size(); ++i) {
    Shown& shown = shown_[i];
    if (shown.bubble) shown.bubble->setLinkColour(colour);
    if (!shown.growing) continue;
    // The colour is given to the renderer when it is made, so a new one renders the whole text
    // again, and the splice then compares the result with the blocks on show.
    shown.growing.emplace(colour);
    const RichTextBlocks::Growing::Update update = shown.growing->update(shown.entry.text);
    spliceBlocks(i, update.from, update.blocks);
  }
  emit linkColourChanged();
}

QString MessageListModel::conversationID() const { return shownChat_ ? text(shownChat_->string()) : QString(); }

bool MessageListModel::showsEmptyState() const { return emptyState_; }

void MessageListModel::sync() {
  std::vector<Entry> wanted;
  std::optional<Uuid> chat;
  int count = -1;
  if (model_) {
    if (const Conversation* open = model_->host().selectedChat()) {
      // A copy: its texts move into the entries.
      Conversation conversation = *open;
      chat = conversation.id;
      count = static_cast<int>(conversation.messages.size());
      // Reasoning is looked up by chat id and message position, so the third message of a chat has
      // the key of its id followed by "#2".
      const std::string keyPrefix = conversation.id.string() + "#";
      const auto& thoughts = model_->host().sending().thoughts();
      // Room for the three entries tailEntries can add at most: digest, search and reply.
      wanted.reserve(conversation.messages.size() + 3);
      for (std::size_t i = 0; i < conversation.messages.size(); ++i) {
        ChatMessage& message = conversation.messages[i];
        Entry entry;
        entry.kind = Entry::Kind::message;
        entry.role = message.role;
        entry.text = std::move(message.content);
        entry.sources = message.sources.value_or(std::vector<std::string>{});
        if (auto found = thoughts.find(keyPrefix + std::to_string(i)); found != thoughts.end()) entry.thought = found->second;
        entry.rating = message.rating;
        entry.messageIndex = static_cast<int>(i);
        wanted.push_back(std::move(entry));
      }
    }
  }
  // The tail begins at this index. syncTail passes it to apply later without reading the messages
  // again, so it must match the stored entries in shown_.
  storedEntries_ = wanted.size();
  for (Entry& entry : tailEntries()) wanted.push_back(std::move(entry));

  const bool sameChat = chat == shownChat_;
  if (!sameChat) {
    beginResetModel();
    // Must come before the clear: the entries hold the only direct pointers to their bubbles,
    // which would otherwise live on until the list itself is destroyed.
    dropBubbles(0, shown_.size());
    shown_.clear();
    shown_.reserve(wanted.size());
    for (Entry& entry : wanted) shown_.push_back(make(std::move(entry)));
    recount(0);
    shownChat_ = chat;
    endResetModel();
  } else {
    apply(std::move(wanted), 0);
  }
  if (count != messageCount_) {
    messageCount_ = count;
    emit messageCountChanged();
  }
  // A reply followed in the previous chat must not be told in this one. Clearing both flags before
  // tellStoredReply lets a reply already streaming here count as newly appeared, with this chat's
  // message count.
  if (!sameChat) liveShown_ = replyPending_ = false;
  tellStoredReply();
  const bool empty = model_ && shownChat_ && messageCount_ == 0 && model_->host().sending().reply().streamingConvoID() != shownChat_;
  if (empty != emptyState_) emptyState_ = empty;
  emit shapeChanged();
}

void MessageListModel::syncTail() {
  // When an update waits, flushNow calls back into syncTail. The timer is stopped before that
  // call, so the nested pass finds nothing waiting and the recursion ends after one level.
  stream_.flushNow();  // an update that waits is taken in by this one
  apply(tailEntries(), storedEntries_);
  tellStoredReply();
  const bool empty = model_ && shownChat_ && messageCount_ == 0 && model_->host().sending().reply().streamingConvoID() != shownChat_;
  if (empty != emptyState_) {
    emptyState_ = empty;
    emit shapeChanged();
  }
  emit streamed();
}

bool MessageListModel::showsLiveReply() const {
  // The search starts after the stored messages, and the clamp keeps the start within the vector.
  return std::any_of(shown_.begin() + static_cast<std::ptrdiff_t>(std::min(storedEntries_, shown_.size())), shown_.end(),
                     [](const Shown& s) { return s.entry.kind == Entry::Kind::live || s.entry.kind == Entry::Kind::thinking; });
}

// The reply's end and its stored answer arrive in either order; the answer is told once both are in. A reply
// that ended without an answer is forgotten at the next stored message.
void MessageListModel::tellStoredReply() {
  // Say a reply appears at 4 stored messages. If it ends first, the count is still 4 and the
  // answer stays pending until a sync brings 5; if the answer is stored first, the live entry
  // holds it back until the reply ends. Either way it is told once.
  const bool live = showsLiveReply();
  if (live && !liveShown_) {
    replyPending_ = true;
    countBeforeReply_ = messageCount_;
  }
  liveShown_ = live;
  if (live || !replyPending_ || messageCount_ <= countBeforeReply_ || storedEntries_ == 0) return;
  // Cleared before the last message is looked at, so a reply without an answer is dropped when,
  // for example, the next stored message is the user's.
  replyPending_ = false;
  const Entry& last = shown_[storedEntries_ - 1].entry;
  if (last.kind == Entry::Kind::message && last.role == Role::assistant && !last.text.empty())
    emit answered(QString::fromStdString(sundrelane::SpeechText::plainForDisplay(last.text)));
}

std::vector<Entry> MessageListModel::tailEntries() const {
  std::vector<Entry> tail;
  if (!model_) return tail;
  const auto selected = model_->host().selectedID();
  // The digest row is not tied to a chat, while the search and reply entries appear only when
  // their chat is the selected one.
  if (model_->host().sending().isDigesting()) {
    Entry entry;
    entry.kind = Entry::Kind::activity;
    entry.label = model_->host().sending().digestStatus();
    tail.push_back(std::move(entry));
  }
  if (model_->host().sending().isRetrieving() && model_->host().sending().retrievingConvoID() == selected) {
    Entry entry;
    entry.kind = Entry::Kind::activity;
    entry.label = "Searching my Library…";
    tail.push_back(std::move(entry));
  }
  const ReplyStream& reply = model_->host().sending().reply();
  if (reply.isStreaming() && reply.streamingConvoID() == selected) {
    Entry entry;
    // The first answer text turns the entry from thinking to live; the reasoning, until then the
    // entry's own text, moves into its thought and gets a row of its own.
    if (!reply.streamingText().empty()) {
      entry.kind = Entry::Kind::live;
      entry.role = Role::assistant;
      entry.text = reply.streamingText();
      if (!reply.streamingThinking().empty())
        entry.thought = Thought{reply.streamingThinking(), reply.thinkingSeconds(currentDate()).value_or(0)};
    } else {
      entry.kind = Entry::Kind::thinking;
      entry.text = reply.streamingThinking();
      entry.startedAt = reply.streamStartedAt().value_or(currentDate());
    }
    tail.push_back(std::move(entry));
  }
  return tail;
}

MessageListModel::Shown MessageListModel::make(Entry entry) const {
  Shown shown;
  shown.shape = shapeOf(entry);
  if (shown.shape == Shape::answer) {
    shown.growing.emplace(linkColour_);
    // The text is rendered while the entry still holds it; the move into shown comes last.
    shown.blocks = shown.growing->update(entry.text).blocks;
    shown.thought = entry.thought.has_value();
  }
  shown.entry = std::move(entry);
  return shown;
}

// With 4 stored entries shown and a reply starting, from is 4 and end is 5, so one entry is added.
// When the reply ends, end is 4 again and the fifth goes. If a full sync brings the stored answer
// while the live one is still shown, entry 4 is simply updated. The caller must not pass a from
// beyond the entries shown.
void MessageListModel::apply(std::vector<Entry> wanted, std::size_t from) {
  const std::size_t end = from + wanted.size();
  const std::size_t shared = std::min(shown_.size(), end);
  for (std::size_t i = from; i < shared; ++i) update(i, std::move(wanted[i - from]));
  if (end > shown_.size()) {
    // Made before the insertion is announced, because beginInsertRows needs the number of rows and
    // an answer's is known only once its text is rendered.
    std::vector<Shown> added;
    int rows = 0;
    for (std::size_t i = shown_.size(); i < end; ++i) {
      added.push_back(make(std::move(wanted[i - from])));
      rows += added.back().rows();
    }
    const int first = firstRows_.back();
    beginInsertRows({}, first, first + rows - 1);
    const std::size_t at = shown_.size();
    for (Shown& shown : added) shown_.push_back(std::move(shown));
    recount(at);
    endInsertRows();
  } else if (end < shown_.size()) {
    // Both bounds come from the old firstRows_, so the signal has to precede the erase and the
    // recount.
    beginRemoveRows({}, firstRows_[end], firstRows_.back() - 1);
    dropBubbles(end, shown_.size());
    shown_.erase(shown_.begin() + static_cast<std::ptrdiff_t>(end), shown_.end());
    recount(end);
    endRemoveRows();
  }
}

void MessageListModel::update(std::size_t i, Entry now) {
  Shown& shown = shown_[i];
  if (shapeOf(now) != shown.shape) {
    // This erases and reinserts the element, so the reference shown must not be used afterwards.
    replace(i, make(std::move(now)));
    return;
  }
  const QList<int> roles = changedRoles(shown.entry, now);
  if (roles.isEmpty()) return;
  // Compared before the move below overwrites the old text.
  const bool newText = shown.entry.text != now.text;
  shown.entry = std::move(now);
  const int first = firstRows_[i];
  if (shown.shape != Shape::answer) {
    if (newText && shown.bubble) shown.bubble->setText(shown.entry.text);
    changed(first, first, roles);
    return;
  }

  // An answer: its reasoning's row comes or goes, or shows the new reasoning; then its blocks follow the
  // text; then its actions and every row take the roles that are theirs.
  const bool hadParts = shown.thought || !shown.blocks.isEmpty();
  const bool thought = shown.entry.thought.has_value();
  if (thought != shown.thought) {
    if (thought) beginInsertRows({}, first, first);
    else beginRemoveRows({}, first, first);
    // The flag is part of rows(), so it flips, and the rows are recounted, between the begin and
    // end signals.
    shown.thought = thought;
    recount(i);
    if (thought) endInsertRows();
    else endRemoveRows();
    // The first block moves between offset 0 and offset 1, so its gap switches between EntryGap
    // and PartGap although its content is the same.
    if (!shown.blocks.isEmpty()) changed(first + (thought ? 1 : 0), first + (thought ? 1 : 0), {GapRole});
  } else if (thought) {
    changed(first, first, only(roles, {ThoughtTextRole, ThoughtSecondsRole}));
  }
  if (newText) {
    const RichTextBlocks::Growing::Update update = shown.growing->update(shown.entry.text);
    spliceBlocks(i, update.from, update.blocks);
  }
  // Read after the reasoning and the blocks have settled, as both can shift the actions row.
  const int actions = firstRows_[i + 1] - 1;
  QList<int> actionRoles = only(roles, {TextRole, SpeakingRole, SourcesRole, RatingRole});
  // Alone in its entry the actions row has EntryGap; below reasoning or a block it has PartGap.
  if (hadParts != (shown.thought || !shown.blocks.isEmpty())) actionRoles << GapRole;
  changed(actions, actions, actionRoles);
  changed(first, actions, only(roles, {LiveRole, RoleRole, MessageIndexRole}));
}

// Done as a removal and then an insertion, because the two shapes may differ in their number of
// rows. firstRows_ is right after each half, so a view that reads between the two signals sees a
// consistent list without the entry.
void MessageListModel::replace(std::size_t i, Shown now) {
  const int first = firstRows_[i];
  beginRemoveRows({}, first, firstRows_[i + 1] - 1);
  dropBubbles(i, i + 1);
  shown_.erase(shown_.begin() + static_cast<std::ptrdiff_t>(i));
  recount(i);
  endRemoveRows();
  beginInsertRows({}, first, first + now.rows() - 1);
  shown_.insert(shown_.begin() + static_cast<std::ptrdiff_t>(i), std::move(now));
  recount(i);
  endInsertRows();
}

void MessageListModel::spliceBlocks(std::size_t i, qsizetype from, const QVariantList& blocks) {
  Shown& shown = shown_[i];
  // Stays valid through the whole splice: adding or removing blocks moves later rows, not the
  // answer's first block row.
  const int base = firstRows_[i] + (shown.thought ? 1 : 0);
  const auto row = [base](qsizetype block) { return base + static_cast<int>(block); };
  spliceVariants(
      shown.blocks, from, blocks,
      {.changed = [&](qsizetype block) { changed(row(block), row(block), {BlockRole}); },
       .beginRemove = [&](qsizetype a, qsizetype b) { beginRemoveRows({}, row(a), row(b)); },
       .endRemove = [&] {
         // Needs the blocks already changed, since rows() counts them, and has to run before the
         // end signal makes views ask for the new row count.
         recount(i);
         endRemoveRows();
       },
       .beginInsert = [&](qsizetype a, qsizetype b) { beginInsertRows({}, row(a), row(b)); },
       .endInsert = [&] {
         recount(i);
         endInsertRows();
       }},
      RichTextModel::sameKind);
}

// Entries of 1, 5 and 1 rows give 0, 1, 6, 7. The values up to index i must be right already, as
// the sums continue from there; the last value is the row count.
void MessageListModel::recount(std::size_t i) {
  firstRows_.resize(shown_.size() + 1);
  if (i == 0) firstRows_[0] = 0;
  for (std::size_t at = i; at < shown_.size(); ++at) firstRows_[at + 1] = firstRows_[at] + shown_[at].rows();
}

// With first rows 0, 1, 6 and the count 7, row 3 finds 6 as the first larger start, steps back to
// entry 1 and gives offset 2. The count is left out of the search. The row must exist.
MessageListModel::Place MessageListModel::place(int row) const {
  const auto after = std::upper_bound(firstRows_.begin(), firstRows_.end() - 1, row);
  const auto entry = static_cast<std::size_t>(after - firstRows_.begin()) - 1;
  return {entry, row - firstRows_[entry]};
}

void MessageListModel::changed(int first, int last, const QList<int>& roles) {
  // Qt takes an empty role list in dataChanged to mean that every role changed, which would
  // refresh the whole row for nothing.
  if (roles.isEmpty()) return;
  emit dataChanged(index(first), index(last), roles);
}

// Made on the first read of BlocksRole, so messages no view has asked for cost no rendering. Later
// text and colour changes reach a bubble that exists; one made afterwards starts from the current
// values.
RichTextModel* MessageListModel::bubbleOf(std::size_t i) const {
  const Shown& shown = shown_[i];
  if (!shown.bubble) {
    // Owned here and handed to QML, which must never collect it.
    shown.bubble = new RichTextModel(linkColour_, const_cast<MessageListModel*>(this));
    QQmlEngine::setObjectOwnership(shown.bubble, QQmlEngine::CppOwnership);
    shown.bubble->setText(shown.entry.text);
  }
  return shown.bubble;
}

void MessageListModel::dropBubbles(std::size_t from, std::size_t to) {
  // A delegate may still hold the old text until it is gone itself.
  for (std::size_t i = from; i < to && i < shown_.size(); ++i)
    if (RichTextModel* bubble = std::exchange(shown_[i].bubble, nullptr)) bubble->deleteLater();
}

// A row out of range gives an invalid index, for which data returns an empty value and so "".
QString MessageListModel::textAt(int row) const { return data(index(row), TextRole).toString(); }

// The list is flat, so a valid parent has no children.
int MessageListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : firstRows_.back(); }

QVariant MessageListModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const Place at = place(index.row());
  const Shown& shown = shown_[at.entry];
  const Entry& entry = shown.entry;
  // An answer's row: its reasoning (-1), a block (its index) or its actions (the block count).
  const qsizetype part = shown.shape == Shape::answer ? at.offset - (shown.thought ? 1 : 0) : 0;
  // False for the reasoning (part -1) and for the actions (part equal to the block count), so the
  // block roles give their empty values there.
  const bool isBlock = shown.shape == Shape::answer && part >= 0 && part < shown.blocks.size();
  switch (role) {
    case KindRole:
      switch (shown.shape) {
        case Shape::user: return UserMessage;
        case Shape::activity: return Activity;
        case Shape::thinking: return Thinking;
        case Shape::answer: return part < 0 ? Reasoning : isBlock ? TextBlock : Actions;
      }
      return {};
    case GapRole: return shown.gap(at.offset);
    case LiveRole: return entry.kind == Entry::Kind::live;
    case RoleRole: return text(rawValue(entry.role));
    case TextRole: return text(entry.text);
    case SpeakingRole: {
      if (!model_) return false;
      const auto& speaking = model_->host().speakingText();
      // The match is by text, so two messages with the same words both count as spoken.
      return speaking && *speaking == entry.text;
    }
    case BlocksRole:
      if (shown.shape != Shape::user) return QVariantList();
      return QVariant::fromValue(static_cast<QObject*>(bubbleOf(at.entry)));
    case BlockRole: return isBlock ? shown.blocks[part] : QVariant();
    case BlockKindRole: return isBlock ? RichTextModel::kindOf(shown.blocks[part]) : -1;
    case SourcesRole: {
      QStringList sources;
      for (const auto& source : entry.sources) sources.append(text(source));
      return sources;
    }
    case ThoughtTextRole: return entry.thought ? text(entry.thought->text) : QString();
    case ThoughtSecondsRole: return entry.thought ? static_cast<qlonglong>(entry.thought->seconds) : 0;
    case RatingRole: return static_cast<int>(entry.rating.value_or(0));
    case MessageIndexRole: return entry.messageIndex.value_or(-1);
    case LabelRole: return text(entry.label);
    case StartedAtRole: {
      // Gives QML a real null to test for, where an empty QVariant would arrive as undefined.
      if (!entry.startedAt) return QVariant::fromValue(nullptr);
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(entry.startedAt->time_since_epoch()).count();
      return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    }
    case ThinkingTailRole: return text(Text::suffixCharacters(entry.text, thinkingTailCharacters));
    default: return {};
  }
}

QHash<int, QByteArray> MessageListModel::roleNames() const {
  return {{KindRole, "kind"},
          {GapRole, "gap"},
          {LiveRole, "live"},
          {RoleRole, "role"},
          {TextRole, "text"},
          {SpeakingRole, "speaking"},
          {BlocksRole, "blocks"},
          {BlockRole, "block"},
          {BlockKindRole, "blockKind"},
          {SourcesRole, "sources"},
          {ThoughtTextRole, "thoughtText"},
          {ThoughtSecondsRole, "thoughtSeconds"},
          {RatingRole, "rating"},
          {MessageIndexRole, "messageIndex"},
          {LabelRole, "label"},
          {StartedAtRole, "startedAt"},
          {ThinkingTailRole, "thinkingTail"}};
}

}  // namespace orvik
