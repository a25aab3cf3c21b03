/*
 * Builds routed conversations over a scripted service, so that each chat state can be shown
 * without a router, a model or a gateway. One service and one thread pool serve all chats made
 * here; flags on the service decide which models it lists and whether a classification blocks. A
 * chat is made by storing the model choices, resetting the flags, creating the view model and,
 * except in the states before setup, refreshing it until the router is ready. Finished turns are
 * written straight into the turn list, while the pending and preview states run through the
 * service.
 */
#include "shell/harness/RoutedChatGalleryStates.h"

#include "routedchat/RoutedChatService.h"
#include "routedchat/RoutedChatViewModel.h"
#include "support/MainThreadWait.h"

#include <QtQml/qqml.h>

#include <atomic>
#include <future>

using namespace Qt::StringLiterals;

namespace viewtest {

namespace {

// The ids are given by position, as economical, reasoning and coding. The listed options, the
// stored choices and the canned turns all take their ids from here, so they stay in step.
const RoutedModelMapping routedGallerySample{u"openrouter/deepseek/deepseek-v4-flash"_s, u"openai/gpt-5.4"_s,
                                             u"openai-codex/gpt-5.4-codex"_s};

RoutedDecision routedGalleryDecision()
{
    RoutedDecision decision;
    decision.status = u"ok"_s;
    decision.route = RoutedTask::reasoning;
    decision.providerId = u"onnx"_s;
    decision.routerModel = u"onnx/gliner2.5-small-v1"_s;
    decision.probabilities = QMap<QString, double>{{u"economical"_s, 0.12}, {u"reasoning"_s, 0.724}, {u"coding"_s, 0.156}};
    return decision;
}

// `routerTask` and `task` are separate so that a turn can show the router's pick and a different
// task that answered. The explanation, margin and probabilities are the same for every turn;
// nothing is computed from the arguments.
RoutedSelection routedGallerySelection(RoutedTask routerTask, RoutedTask task, const QString &modelID)
{
    return {.routerTask = routerTask, .task = task, .modelID = modelID,
            .explanation = u"Multi-step analysis: the Analysis model answers."_s, .routeMargin = 0.5,
            .routerModel = u"onnx/gliner2.5-small-v1"_s,
            .probabilities = {{u"economical"_s, 0.125}, {u"reasoning"_s, 0.724}, {u"coding"_s, 0.151}}};
}

} // namespace

// Answers at once, except a classification while held: it waits until the states go.
class RoutedGalleryService : public RoutedChatOperations
{
public:
    // Both flags are atomic because the chats' work runs on pool threads while the gallery code
    // sets them.
    std::atomic<bool> withGPT6 = false;
    std::atomic<bool> holdClassification = false;
    std::promise<void> released;
    // Initialised from `released`, so it must stay declared after it. A shared future lets several
    // held classifications wait on the same release.
    std::shared_future<void> gate = released.get_future().share();

    QList<RoutedModelOption> availableChatModels() override
    {
        QList<RoutedModelOption> options{
            {.id = routedGallerySample.economical, .name = u"DeepSeek V4 Flash"_s, .source = u"OpenRouter"_s},
            {.id = routedGallerySample.reasoning, .name = u"GPT-5.4"_s, .source = u"Cloud / OAuth"_s},
            {.id = routedGallerySample.coding, .name = u"GPT-5.4 Codex"_s, .source = u"Cloud / OAuth"_s},
        };
        if (withGPT6) {
            for (const QString &id : RoutedChatService::gpt6ModelIDs())
                options.append({.id = id, .name = id.section(u'/', 1), .source = u"Cloud / OAuth"_s});
        }
        return options;
    }
    RoutedDecision classify(const QString &, const std::optional<QString> &) override
    {
        // The flag is read only on entry. Setting it back to false does not wake a classification
        // that is already waiting; only the release in the destructor does, and until then it
        // keeps its pool thread.
        if (holdClassification)
            gate.wait();
        return routedGalleryDecision();
    }
    RoutedChatReply send(const QString &, const QString &modelID, const QString &) override
    {
        return {.text = u"Done."_s, .actualModelID = modelID, .inputTokens = 10, .outputTokens = 2, .modelMatched = true};
    }
    RoutedChatRecovery recoverPendingReply(const QString &, const QDateTime &, const QString &) override
    {
        // Recovery reports a run still in progress, so it supplies no reply for a turn that has
        // none.
        return {.kind = RoutedChatRecovery::Kind::running};
    }
    void setup(const RoutedChatService::Report &) override {}
    void enableGPT6Options() override {}
};

RoutedChatGalleryStates::RoutedChatGalleryStates(QObject *parent)
    : QObject(parent)
    , m_service(std::make_shared<RoutedGalleryService>())
{
}

RoutedChatGalleryStates::~RoutedChatGalleryStates()
{
    // The release must come before the wait: with a classification held, waitForDone would
    // otherwise never return. The chats are children of this object and are deleted after this
    // body, so they still exist while the last workers finish.
    m_service->released.set_value();
    m_workers.waitForDone();
}

void RoutedChatGalleryStates::registerForPages()
{
    static const bool registered = [] {
        qmlRegisterSingletonType<RoutedChatGalleryStates>(
            "Quillmere.ViewTest", 1, 0, "RoutedChatStates",
            [](QQmlEngine *, QJSEngine *) -> QObject * { return new RoutedChatGalleryStates; });
        return true;
    }();
    Q_UNUSED(registered);
}

// The flags belong to the shared service, so making a new chat also changes what earlier chats get
// from it. Having this object as parent keeps the QML engine from taking ownership of the returned
// chat.
RoutedChatViewModel *RoutedChatGalleryStates::make(bool withGPT6)
{
    m_service->withGPT6 = withGPT6;
    m_service->holdClassification = false;
    auto *chat = new RoutedChatViewModel({.service = m_service, .workers = &m_workers}, this);
    chat->newConversation(); // whatever an earlier page stored
    return chat;
}

RoutedChatViewModel *RoutedChatGalleryStates::chat(const QString &scenario, const QString &choices)
{
    // `choices` and `scenario` are independent: "gpt6" stores three GPT-6 ids, but the service
    // lists those models only in "readyGPT6". Any other choice text stores empty ids, and an
    // unknown scenario gives the plain ready chat.
    const QStringList &gpt6 = RoutedChatService::gpt6ModelIDs();
    if (choices == u"sample"_s)
        choose(routedGallerySample.economical, routedGallerySample.reasoning, routedGallerySample.coding);
    else if (choices == u"gpt6"_s)
        choose(gpt6.at(0), gpt6.at(1), gpt6.at(2));
    else
        choose({}, {}, {});
    RoutedChatViewModel *chat = make(scenario == u"readyGPT6"_s);
    if (scenario == u"notReady"_s) {
        chat->setStatus(u"Local router not set up yet. Set it up to route on this Mac."_s);
        return chat;
    }
    if (scenario == u"settingUp"_s) {
        chat->setIsSettingUp(true);
        chat->setStatus(u"Downloading the verified router model files (about 300 MB)…"_s);
        return chat;
    }
    chat->refresh();
    // The scenarios below need the model list and a ready router, so this waits for both. The two
    // states before setup have returned by now and never refresh.
    MainThreadWait::until([chat] { return !chat->isRefreshing() && chat->routerReady(); });

    if (scenario == u"turns"_s) {
        // All turns share this one time, so their order on screen comes from the list given to
        // reset().
        const QDateTime at = QDateTime(QDate(2026, 12, 12), QTime(14, 5));
        const auto turn = [&](const QString &prompt, RoutedSelection selection) {
            return RoutedChatTurn{.id = QUuid::createUuid(), .prompt = prompt,
                                  .createdAt = platform::ReferenceDate::fromDateTime(at), .selection = selection};
        };
        RoutedChatTurn shortReply = turn(u"Translate “good morning” into French."_s,
                                         routedGallerySelection(RoutedTask::economical, RoutedTask::economical,
                                                                routedGallerySample.economical));
        shortReply.reply = u"Bonjour."_s;
        shortReply.actualModelID = routedGallerySample.economical;
        shortReply.inputTokens = 18;
        shortReply.outputTokens = 4;
        shortReply.modelMatched = true;

        // The router picked economical but the reasoning model answers, the one turn here where
        // the two tasks differ.
        RoutedChatTurn manyLines = turn(u"List thirty short checks for the launch."_s,
                                        routedGallerySelection(RoutedTask::economical, RoutedTask::reasoning,
                                                               routedGallerySample.reasoning));
        QStringList lines;
        for (int line = 1; line <= 30; ++line)
            lines.append(u"%1. Check item %1"_s.arg(line));
        manyLines.reply = lines.join(u'\n');
        manyLines.actualModelID = routedGallerySample.reasoning;
        manyLines.inputTokens = 0;
        manyLines.outputTokens = 0;
        manyLines.modelMatched = true;

        RoutedChatTurn longReply = turn(u"Compare both proposals in depth."_s,
                                        routedGallerySelection(RoutedTask::reasoning, RoutedTask::reasoning,
                                                               routedGallerySample.reasoning));
        longReply.selection.excerpted = true;
        // The sentence with its trailing space has 73 characters. Repeated 22 times that is 1,606,
        // cut to 1,601; 21 repeats would give only 1,533.
        longReply.reply = QString(u"The cheaper plan keeps the reserve while the faster one spends it early. "_s)
                              .repeated(22)
                              .left(1601);
        // Differs from the selected id only in letter case. The mismatch shown comes from
        // modelMatched, which is set by hand here and not worked out from the ids.
        longReply.actualModelID = u"openai/GPT-5.4"_s;
        longReply.modelMatched = false;

        RoutedChatTurn failed = turn(u"Write the migration script."_s,
                                     routedGallerySelection(RoutedTask::coding, RoutedTask::coding,
                                                            routedGallerySample.coding));
        failed.error = u"OpenClaw did not answer: the gateway is not running."_s;

        // Has neither a reply nor an error, which is what sets a waiting turn apart from the
        // others.
        RoutedChatTurn waiting = turn(u"Summarise the meeting notes."_s,
                                      routedGallerySelection(RoutedTask::economical, RoutedTask::economical,
                                                             routedGallerySample.economical));
        chat->turnList()->reset({shortReply, manyLines, longReply, failed, waiting});
        return chat;
    }
    if (scenario == u"pending"_s) {
        // Set after make(), which clears the flag, and before send(), which would otherwise get
        // its classification at once. The chat is returned without waiting, because it stays busy
        // until this object goes.
        m_service->holdClassification = true;
        chat->send(routedGallerySample, u"Plan the quarterly launch: the budget, the timeline, the people.\n"
                                        u"Second line of the request.\nThird line.\nA fourth line nobody sees."_s);
        return chat;
    }
    if (scenario == u"preview"_s) {
        chat->setDraft(u"Compare the two hosting offers and recommend one."_s);
        chat->previewRoute(routedGallerySample);
        // The preview is worked out in the background; returning earlier could show the page
        // without it.
        MainThreadWait::until([chat] { return !chat->isBusy(); });
    }
    return chat;
}

RoutedChatViewModel *RoutedChatGalleryStates::longConversation(int count)
{
    RoutedChatViewModel *chat = make(false);
    const RoutedSelection selection =
        routedGallerySelection(RoutedTask::reasoning, RoutedTask::reasoning, routedGallerySample.reasoning);
    QList<RoutedChatTurn> turns;
    turns.reserve(count);
    for (int index = 0; index < count; ++index) {
        // Texts count from 1 and times rise by one second per turn, so with a count of 3 the last
        // is "Question 3" at 800000002. A count of 0 gives an empty list.
        turns.append({.id = QUuid::createUuid(), .prompt = u"Question %1"_s.arg(index + 1),
                      .createdAt = {800000000.0 + index}, .selection = selection, .reply = u"Answer %1"_s.arg(index + 1),
                      .actualModelID = selection.modelID, .inputTokens = 9, .outputTokens = 3, .modelMatched = true});
    }
    chat->turnList()->reset(std::move(turns));
    return chat;
}

// The preferences are shared by the whole process, so each call writes all three keys; skipping an
// empty one would leave the choice of an earlier page in place.
void RoutedChatGalleryStates::choose(const QString &economical, const QString &reasoning, const QString &coding)
{
    platform::Preferences &preferences = platform::Preferences::standard();
    preferences.setValue(u"quillmere.routedChat.economicalModel.v1"_s, economical);
    preferences.setValue(u"quillmere.routedChat.reasoningModel.v1"_s, reasoning);
    preferences.setValue(u"quillmere.routedChat.codingModel.v1"_s, coding);
}

} // namespace viewtest
