#pragma once

#include "routedchat/RoutedChatService.h"
#include "routedchat/RoutedChatTypes.h"

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>

// The routed-chat screen's rules over its state: which model choices can be used, the labels and
// states of its buttons, what a route card says and which keys send. The views only show them.
namespace RoutedChatScreenRules {

// All three choices set, Simple and Analysis different, and all three listed (exact, case-sensitive).
bool selectedModelsAvailable(const RoutedModelMapping &mapping, const QList<RoutedModelOption> &available);
// The map the GPT-6 button writes, in exactly this arrangement.
RoutedModelMapping recommendedGPT6Mapping();
bool usesRecommendedGPT6(const RoutedModelMapping &mapping);
// The last non-empty piece of the id between slashes; "Choose model" when there is none.
QString modelDisplayName(const QString &modelID);

struct ButtonState
{
    QString label;
    bool enabled = false;
    friend bool operator==(const ButtonState &, const ButtonState &) = default;
};

ButtonState setupButton(bool routerReady, bool isSettingUp, bool isBusy, bool isRefreshing);

// The GPT-6 row's one button: it writes the map once the three models are listed, and otherwise
// asks for them to be added first.
struct GPT6Button
{
    ButtonState state;
    bool writesMap = false;
    friend bool operator==(const GPT6Button &, const GPT6Button &) = default;
};

GPT6Button gpt6Button(bool hasGPT6Options, bool usesRecommendedGPT6, bool isEnablingGPT6, bool isBusy,
                      bool isRefreshing);

// What the composer's "Preview local route" and "Send" buttons depend on.
struct ComposerFacts
{
    bool routerReady = false;
    bool selectedModelsAvailable = false;
    QString draft;
    bool isBusy = false;
    bool isRefreshing = false;
    bool hasPendingTurn = false;
};

bool previewEnabled(const ComposerFacts &facts);
// As the preview, and no turn still waiting for its answer.
bool sendEnabled(const ComposerFacts &facts);

// Return and keypad Enter send unless an input method is composing or Shift, Alt or Meta is held
// (Qt's Meta is the Control key on macOS, where Control+Return starts a new line and ⌘+Return sends).
bool keySends(int key, Qt::KeyboardModifiers modifiers, bool inputMethodComposing);

QString taskLabel(RoutedTask task);
// "Relative category scores: " and the kinds' percentages in their fixed order.
QString scoresLine(const QMap<QString, double> &probabilities);

// The texts of a route card; an empty text is a line left out.
struct RouteCardLines
{
    QString heading;
    QString routerModel;
    QString explanation;
    QString adjustment;
    QString selectedModel;
    QString actualModel;
    bool actualModelMatches = false;
    QString usage;
    QString excerptNote;
    QString scores;

    QVariantMap toVariantMap() const;
};

RouteCardLines routeCardLines(const RoutedSelection &selection, const std::optional<QString> &actualModel,
                              std::optional<qint64> inputTokens, std::optional<qint64> outputTokens);

inline constexpr qsizetype longReplyCharacters = 1600;
// More than 1,600 user-perceived characters (a letter with its combining marks counts once).
bool replyIsLong(const QString &reply);

} // namespace RoutedChatScreenRules
