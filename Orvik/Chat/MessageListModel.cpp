#include "Chat/MessageListModel.hpp"

#include <QDateTime>
#include <QQmlEngine>

#include <chrono>
#include <utility>

#include "AppModel/AppModel.hpp"
#include "AppModel/QmlValue.hpp"
#include "Platform/Text.hpp"

namespace orvik {

using namespace sundrelane;

namespace {

using qmlvalue::text;

// The reasoning shown while thinking is kept short: only its end is drawn.
constexpr std::size_t thinkingTailCharacters = 1600;

// Whether a row shows rendered text.
bool isRich(const MessageListModel::Row& row) {
  return row.kind == MessageListModel::Row::Kind::message || row.kind == MessageListModel::Row::Kind::live;
}

// The roles whose values differ between two forms of one row.
QList<int> changedRoles(const MessageListModel::Row& was, const MessageListModel::Row& now) {
  using M = MessageListModel;
  QList<int> roles;
  if (was.kind != now.kind) roles << M::KindRole;
  if (isRich(was) != isRich(now)) roles << M::BlocksRole;
  if (was.role != now.role) roles << M::RoleRole;
  if (was.text != now.text) {
    roles << M::TextRole;
    if (was.kind == M::Row::Kind::thinking || now.kind == M::Row::Kind::thinking) roles << M::ThinkingTailRole;
  }
  if (was.sources != now.sources) roles << M::SourcesRole;
  if (was.thought != now.thought) roles << M::HasThoughtRole << M::ThoughtTextRole << M::ThoughtSecondsRole;
  if (was.rating != now.rating) roles << M::RatingRole;
  if (was.messageIndex != now.messageIndex) roles << M::MessageIndexRole;
  if (was.label != now.label) roles << M::LabelRole;
  if (was.startedAt != now.startedAt) roles << M::StartedAtRole;
  return roles;
}

}  // namespace

MessageListModel::MessageListModel(QObject* parent) : QAbstractListModel(parent), stream_([this] { syncTail(); }) {}

QObject* MessageListModel::model() const { return model_; }

void MessageListModel::setModel(QObject* object) {
  auto* model = qobject_cast<AppModel*>(object);
  if (model == model_) return;
  if (model_) {
    disconnect(model_, nullptr, this, nullptr);
    disconnect(&model_->reply(), nullptr, this, nullptr);
  }
  model_ = model;
  if (model_) {
    const auto whole = [this] { sync(); };
    const auto tail = [this] { syncTail(); };
    const auto streamedPiece = [this] { stream_.touch(); };
    connect(model_, &AppModel::conversationsChanged, this, whole);
    connect(model_, &AppModel::selectedIDChanged, this, whole);
    connect(model_, &AppModel::thoughtsChanged, this, whole);
    connect(model_, &AppModel::isDigestingChanged, this, tail);
    connect(model_, &AppModel::digestStatusChanged, this, tail);
    connect(model_, &AppModel::isRetrievingChanged, this, tail);
    connect(model_, &AppModel::retrievingConvoIDChanged, this, tail);
    connect(&model_->reply(), &ReplyStream::stateChanged, this, tail);
    connect(&model_->reply(), &ReplyStream::textChanged, this, streamedPiece);
  }
  sync();
  emit modelChanged();
}

void MessageListModel::setLinkColour(const QColor& colour) {
  if (colour == linkColour_) return;
  linkColour_ = colour;
  for (RichTextModel* blocks : blocks_)
    if (blocks) blocks->setLinkColour(colour);
  emit linkColourChanged();
}

QString MessageListModel::conversationID() const { return shownChat_ ? text(shownChat_->string()) : QString(); }

bool MessageListModel::showsEmptyState() const { return emptyState_; }

void MessageListModel::sync() {
  std::vector<Row> wanted;
  std::optional<Uuid> chat;
  int count = -1;
  if (model_) {
    if (auto conversation = model_->selectedConversation()) {
      chat = conversation->id;
      count = static_cast<int>(conversation->messages.size());
      const std::string keyPrefix = conversation->id.string() + "#";
      const auto& thoughts = model_->thoughts();
      wanted.reserve(conversation->messages.size() + 3);
      for (std::size_t i = 0; i < conversation->messages.size(); ++i) {
        ChatMessage& message = conversation->messages[i];
        Row row;
        row.kind = Row::Kind::message;
        row.role = message.role;
        row.text = std::move(message.content);
        row.sources = message.sources.value_or(std::vector<std::string>{});
        if (auto found = thoughts.find(keyPrefix + std::to_string(i)); found != thoughts.end()) row.thought = found->second;
        row.rating = message.rating;
        row.messageIndex = static_cast<int>(i);
        wanted.push_back(std::move(row));
      }
    }
  }
  storedRows_ = wanted.size();
  for (Row& row : tailRows()) wanted.push_back(std::move(row));

  if (chat != shownChat_) {
    beginResetModel();
    dropBlocks(0, blocks_.size());
    rows_ = std::move(wanted);
    blocks_.assign(rows_.size(), nullptr);
    shownChat_ = chat;
    endResetModel();
  } else {
    apply(std::move(wanted), 0);
  }
  if (count != messageCount_) {
    messageCount_ = count;
    emit messageCountChanged();
  }
  const bool empty = model_ && shownChat_ && messageCount_ == 0 && model_->reply().streamingConvoID() != shownChat_;
  if (empty != emptyState_) emptyState_ = empty;
  emit shapeChanged();
}

void MessageListModel::syncTail() {
  stream_.flushNow();  // an update that waits is taken in by this one
  apply(tailRows(), storedRows_);
  const bool empty = model_ && shownChat_ && messageCount_ == 0 && model_->reply().streamingConvoID() != shownChat_;
  if (empty != emptyState_) {
    emptyState_ = empty;
    emit shapeChanged();
  }
  emit streamed();
}

std::vector<MessageListModel::Row> MessageListModel::tailRows() const {
  std::vector<Row> tail;
  if (!model_) return tail;
  const auto selected = model_->selectedID();
  if (model_->isDigesting()) {
    Row row;
    row.kind = Row::Kind::activity;
    row.label = model_->digestStatus();
    tail.push_back(std::move(row));
  }
  if (model_->isRetrieving() && model_->retrievingConvoID() == selected) {
    Row row;
    row.kind = Row::Kind::activity;
    row.label = "Searching my Library…";
    tail.push_back(std::move(row));
  }
  const ReplyStream& reply = model_->reply();
  if (reply.isStreaming() && reply.streamingConvoID() == selected) {
    Row row;
    if (!reply.streamingText().empty()) {
      row.kind = Row::Kind::live;
      row.role = Role::assistant;
      row.text = reply.streamingText();
      if (!reply.streamingThinking().empty())
        row.thought = Thought{reply.streamingThinking(), reply.thinkingSeconds(currentDate()).value_or(0)};
    } else {
      row.kind = Row::Kind::thinking;
      row.text = reply.streamingThinking();
      row.startedAt = reply.streamStartedAt().value_or(currentDate());
    }
    tail.push_back(std::move(row));
  }
  return tail;
}

void MessageListModel::apply(std::vector<Row> wanted, std::size_t from) {
  const std::size_t end = from + wanted.size();
  const std::size_t shared = std::min(rows_.size(), end);
  for (std::size_t i = from; i < shared; ++i) {
    Row& now = wanted[i - from];
    const QList<int> roles = changedRoles(rows_[i], now);
    if (roles.isEmpty()) continue;
    if (!isRich(now)) dropBlocks(i, i + 1);
    else if (blocks_[i] && rows_[i].text != now.text) blocks_[i]->setText(now.text);
    rows_[i] = std::move(now);
    const QModelIndex at = index(static_cast<int>(i));
    emit dataChanged(at, at, roles);
  }
  if (end > rows_.size()) {
    beginInsertRows({}, static_cast<int>(rows_.size()), static_cast<int>(end) - 1);
    for (std::size_t i = rows_.size(); i < end; ++i) rows_.push_back(std::move(wanted[i - from]));
    blocks_.resize(rows_.size(), nullptr);
    endInsertRows();
  } else if (end < rows_.size()) {
    beginRemoveRows({}, static_cast<int>(end), static_cast<int>(rows_.size()) - 1);
    rows_.resize(end);
    dropBlocks(end, blocks_.size());
    blocks_.resize(end);
    endRemoveRows();
  }
}

RichTextModel* MessageListModel::blocksOf(std::size_t i) const {
  if (!blocks_[i]) {
    // Owned here and handed to QML, which must never collect it.
    blocks_[i] = new RichTextModel(linkColour_, const_cast<MessageListModel*>(this));
    QQmlEngine::setObjectOwnership(blocks_[i], QQmlEngine::CppOwnership);
    blocks_[i]->setText(rows_[i].text);
  }
  return blocks_[i];
}

void MessageListModel::dropBlocks(std::size_t from, std::size_t to) {
  // A delegate may still hold the old text until it is gone itself.
  for (std::size_t i = from; i < to && i < blocks_.size(); ++i)
    if (RichTextModel* blocks = std::exchange(blocks_[i], nullptr)) blocks->deleteLater();
}

int MessageListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant MessageListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || static_cast<std::size_t>(index.row()) >= rows_.size()) return {};
  const std::size_t i = static_cast<std::size_t>(index.row());
  const Row& row = rows_[i];
  switch (role) {
    case KindRole:
      switch (row.kind) {
        case Row::Kind::message: return QStringLiteral("message");
        case Row::Kind::activity: return QStringLiteral("activity");
        case Row::Kind::thinking: return QStringLiteral("thinking");
        case Row::Kind::live: return QStringLiteral("live");
      }
      return {};
    case RoleRole: return text(rawValue(row.role));
    case TextRole: return text(row.text);
    case BlocksRole:
      if (!isRich(row)) return QVariantList();
      return QVariant::fromValue(static_cast<QObject*>(blocksOf(i)));
    case SourcesRole: {
      QStringList sources;
      for (const auto& source : row.sources) sources.append(text(source));
      return sources;
    }
    case HasThoughtRole: return row.thought.has_value();
    case ThoughtTextRole: return row.thought ? text(row.thought->text) : QString();
    case ThoughtSecondsRole: return row.thought ? static_cast<qlonglong>(row.thought->seconds) : 0;
    case RatingRole: return static_cast<int>(row.rating.value_or(0));
    case MessageIndexRole: return row.messageIndex.value_or(-1);
    case LabelRole: return text(row.label);
    case StartedAtRole: {
      if (!row.startedAt) return QVariant::fromValue(nullptr);
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(row.startedAt->time_since_epoch()).count();
      return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    }
    case ThinkingTailRole: return text(Text::suffixCharacters(row.text, thinkingTailCharacters));
    default: return {};
  }
}

QHash<int, QByteArray> MessageListModel::roleNames() const {
  return {{KindRole, "kind"},
          {RoleRole, "role"},
          {TextRole, "text"},
          {BlocksRole, "blocks"},
          {SourcesRole, "sources"},
          {HasThoughtRole, "hasThought"},
          {ThoughtTextRole, "thoughtText"},
          {ThoughtSecondsRole, "thoughtSeconds"},
          {RatingRole, "rating"},
          {MessageIndexRole, "messageIndex"},
          {LabelRole, "label"},
          {StartedAtRole, "startedAt"},
          {ThinkingTailRole, "thinkingTail"}};
}

}  // namespace orvik
