/*
 * Derives the routed-chat screen's labels, button states and picker rows from two sources, the
 * conversation object and the three model ids in the preferences, and passes the screen's actions
 * on to that object. Getters read their sources afresh, and the signals tell the views when to
 * read again. A new choice goes through store(), which writes, announces and then asks for a
 * route; typing and a router turning ready reach the same request through the connections made in
 * setChat(). Without a conversation the stored choices can still be read and written, but the
 * buttons are disabled.
 */
#include "RoutedChatScreenModel.h"

#include "routedchat/RoutedChatScreenRules.h"

using namespace Qt::StringLiterals;
namespace rules = RoutedChatScreenRules;

// Stored choices are found again by these exact strings, so changing one leaves the choice saved
// under it unread.
const platform::PreferenceKey<QString> RoutedChatScreenModel::economicalModelKey{
    "quillmere.routedChat.economicalModel.v1", {}};
const platform::PreferenceKey<QString> RoutedChatScreenModel::reasoningModelKey{
    "quillmere.routedChat.reasoningModel.v1", {}};
const platform::PreferenceKey<QString> RoutedChatScreenModel::codingModelKey{"quillmere.routedChat.codingModel.v1",
                                                                             {}};

RoutedChatScreenModel::RoutedChatScreenModel(QObject *parent)
    : QObject(parent)
{
    connect(this, &RoutedChatScreenModel::mappingChanged, this, &RoutedChatScreenModel::changed);
    connect(this, &RoutedChatScreenModel::chatChanged, this, &RoutedChatScreenModel::changed);
    connect(this, &RoutedChatScreenModel::chatChanged, this, &RoutedChatScreenModel::pickerRowsChanged);
    // A picker's row depends on both the list and the stored id, so a change of either announces
    // it. With models a and b listed and b stored, the row is 2; if a refresh lists b first, it
    // becomes 1 although the choice is the same.
    connect(this, &RoutedChatScreenModel::pickerRowsChanged, this, &RoutedChatScreenModel::pickerChoicesChanged);
    connect(this, &RoutedChatScreenModel::mappingChanged, this, &RoutedChatScreenModel::pickerChoicesChanged);
}

void RoutedChatScreenModel::setChat(RoutedChatViewModel *chat)
{
    if (chat == m_chat)
        return;
    // The old conversation can outlive this screen, so its signals must stop arriving here. This
    // drops every connection to this object, the lambda's included, because the lambda was
    // connected with this object as its context.
    if (m_chat)
        m_chat->disconnect(this);
    m_chat = chat;
    if (chat) {
        // Only changes after the screen is shown ask for a preview; its first look asks nothing.
        connect(chat, &RoutedChatViewModel::draftChanged, this, &RoutedChatScreenModel::prepareRoute);
        // Only the turn to ready asks for a route; losing readiness merely refreshes the shown
        // values below.
        connect(chat, &RoutedChatViewModel::routerReadyChanged, this, [this] {
            if (m_chat->routerReady())
                prepareRoute();
        });
        // These are the conversation's changes that can alter a value announced by changed(). A
        // new property here that reads another field, such as status, needs that field's signal
        // added to the list.
        for (auto signal : {&RoutedChatViewModel::draftChanged, &RoutedChatViewModel::routerReadyChanged,
                            &RoutedChatViewModel::isBusyChanged, &RoutedChatViewModel::isRefreshingChanged,
                            &RoutedChatViewModel::isSettingUpChanged, &RoutedChatViewModel::isEnablingGPT6Changed,
                            &RoutedChatViewModel::availableModelsChanged, &RoutedChatViewModel::previewChanged,
                            &RoutedChatViewModel::previewPromptChanged, &RoutedChatViewModel::turnsChanged})
            connect(chat, signal, this, &RoutedChatScreenModel::changed);
        // The pickers' rows follow the list alone, not every keystroke.
        connect(chat, &RoutedChatViewModel::availableModelsChanged, this, &RoutedChatScreenModel::pickerRowsChanged);
    }
    Q_EMIT chatChanged();
}

RoutedModelMapping RoutedChatScreenModel::mapping() const
{
    const platform::Preferences &preferences = platform::Preferences::standard();
    return {preferences.get(economicalModelKey), preferences.get(reasoningModelKey), preferences.get(codingModelKey)};
}

void RoutedChatScreenModel::store(const RoutedModelMapping &next)
{
    // Stored at once, key by key in their order, so a choice survives a crash and every later
    // visit reads it; an unchanged map asks for nothing.
    const RoutedModelMapping previous = mapping();
    platform::Preferences &preferences = platform::Preferences::standard();
    const std::pair<const platform::PreferenceKey<QString> *, QString> writes[] = {
        {&economicalModelKey, next.economical}, {&reasoningModelKey, next.reasoning}, {&codingModelKey, next.coding}};
    for (const auto &[key, id] : writes)
        preferences.set(*key, id);
    // Compared with the map read before the writes, since one read now would already match. The
    // signal goes out once, after all three keys are written, so its listeners, which read the map
    // live, do not see it half changed.
    if (next == previous)
        return;
    Q_EMIT mappingChanged();
    prepareRoute();
}

// Each setter starts from the map as stored now and replaces one id, so the other two are written
// back with their current values.
void RoutedChatScreenModel::setEconomicalModel(const QString &id)
{
    RoutedModelMapping next = mapping();
    next.economical = id;
    store(next);
}

void RoutedChatScreenModel::setReasoningModel(const QString &id)
{
    RoutedModelMapping next = mapping();
    next.reasoning = id;
    store(next);
}

void RoutedChatScreenModel::setCodingModel(const QString &id)
{
    RoutedModelMapping next = mapping();
    next.coding = id;
    store(next);
}

QString RoutedChatScreenModel::economicalName() const
{
    return rules::modelDisplayName(mapping().economical);
}

QString RoutedChatScreenModel::reasoningName() const
{
    return rules::modelDisplayName(mapping().reasoning);
}

QString RoutedChatScreenModel::codingName() const
{
    return rules::modelDisplayName(mapping().coding);
}

QVariantList RoutedChatScreenModel::pickerRows() const
{
    QVariantList rows{QVariantMap{{u"label"_s, u"Choose model"_s}, {u"id"_s, QString()}}};
    if (m_chat) {
        for (const RoutedModelOption &option : m_chat->availableModels())
            rows.append(QVariantMap{{u"label"_s, option.name + u" · "_s + option.source}, {u"id"_s, option.id}});
    }
    return rows;
}

// Inverse of pickerRows(): row 0 is "Choose model", so a listed model sits one below its place in
// the list. With a and b listed, b gives 2 and an unlisted c gives -1. Both methods must keep the
// same order and offset, or a picker would show a different model from the stored one.
int RoutedChatScreenModel::pickerRow(const QString &id) const
{
    if (id.isEmpty())
        return 0;
    if (m_chat) {
        const QList<RoutedModelOption> &options = m_chat->availableModels();
        for (qsizetype row = 0; row < options.size(); ++row) {
            if (options.at(row).id == id)
                return int(row) + 1;
        }
    }
    return -1;
}

bool RoutedChatScreenModel::selectedModelsAvailable() const
{
    return m_chat && rules::selectedModelsAvailable(mapping(), m_chat->availableModels());
}

bool RoutedChatScreenModel::usesRecommendedGPT6() const
{
    return rules::usesRecommendedGPT6(mapping());
}

QString RoutedChatScreenModel::setupLabel() const
{
    return m_chat ? rules::setupButton(m_chat->routerReady(), m_chat->isSettingUp(), m_chat->isBusy(),
                                       m_chat->isRefreshing())
                        .label
                  : QString();
}

bool RoutedChatScreenModel::setupEnabled() const
{
    return m_chat
           && rules::setupButton(m_chat->routerReady(), m_chat->isSettingUp(), m_chat->isBusy(), m_chat->isRefreshing())
                  .enabled;
}

namespace {

// Shared by the label, the enabled state and the press, so all three follow the same rule.
rules::GPT6Button routedScreenGPT6Button(const RoutedChatViewModel &chat, bool usesRecommended)
{
    return rules::gpt6Button(chat.hasGPT6Options(), usesRecommended, chat.isEnablingGPT6(), chat.isBusy(),
                             chat.isRefreshing());
}

// Both the preview and the send button are judged from this one set of facts.
rules::ComposerFacts routedScreenComposerFacts(const RoutedChatViewModel &chat, bool selectedModelsAvailable)
{
    return {.routerReady = chat.routerReady(), .selectedModelsAvailable = selectedModelsAvailable,
            .draft = chat.draft(), .isBusy = chat.isBusy(), .isRefreshing = chat.isRefreshing(),
            .hasPendingTurn = chat.hasPendingTurn()};
}

} // namespace

QString RoutedChatScreenModel::gpt6Label() const
{
    return m_chat ? routedScreenGPT6Button(*m_chat, usesRecommendedGPT6()).state.label : QString();
}

bool RoutedChatScreenModel::gpt6Enabled() const
{
    return m_chat && routedScreenGPT6Button(*m_chat, usesRecommendedGPT6()).state.enabled;
}

bool RoutedChatScreenModel::previewEnabled() const
{
    return m_chat && rules::previewEnabled(routedScreenComposerFacts(*m_chat, selectedModelsAvailable()));
}

bool RoutedChatScreenModel::sendEnabled() const
{
    return m_chat && rules::sendEnabled(routedScreenComposerFacts(*m_chat, selectedModelsAvailable()));
}

// A refresh does not lock the editor, so typing can go on while the router is checked; a send or a
// setup does.
bool RoutedChatScreenModel::editorEditable() const
{
    return m_chat && !m_chat->isBusy() && !m_chat->isSettingUp();
}

QVariant RoutedChatScreenModel::routePreview() const
{
    if (!m_chat)
        return {};
    // The conversation is asked with the map as stored now, so the card is tied to the current
    // choices as well as to the draft.
    const std::optional<RoutedSelection> selection = m_chat->previewForCurrentDraft(mapping());
    if (!selection)
        return {};
    return rules::routeCardLines(*selection, std::nullopt, std::nullopt, std::nullopt).toVariantMap();
}

void RoutedChatScreenModel::setupRouter()
{
    if (m_chat)
        m_chat->setupRouter();
}

void RoutedChatScreenModel::pressGPT6()
{
    if (!m_chat)
        return;
    // The button's state is worked out again at the press, not taken from what was last shown.
    // When it does not write the map, the press asks the conversation to add the options and
    // leaves the stored choices alone.
    if (!routedScreenGPT6Button(*m_chat, usesRecommendedGPT6()).writesMap) {
        m_chat->enableGPT6Options();
        return;
    }
    store(rules::recommendedGPT6Mapping()); // one change of the map
}

void RoutedChatScreenModel::sendText(const QString &text)
{
    if (m_chat)
        m_chat->send(mapping(), text);
}

// Passes no text of its own, unlike sendText(), which hands over what the editor holds at that
// moment.
void RoutedChatScreenModel::sendDraft()
{
    if (m_chat)
        m_chat->send(mapping());
}

void RoutedChatScreenModel::previewRoute()
{
    if (m_chat)
        m_chat->previewRoute(mapping());
}

void RoutedChatScreenModel::prepareRoute()
{
    if (m_chat)
        m_chat->prepareRouteWhileTyping(mapping());
}

void RoutedChatScreenModel::toggleReply(const QString &turnID)
{
    // removeOne() reports whether the id was there, so one call both tests and collapses. An id is
    // appended only when absent, which keeps it in the list at most once.
    if (!m_expandedReplies.removeOne(turnID))
        m_expandedReplies.append(turnID);
    Q_EMIT expandedRepliesChanged();
}
