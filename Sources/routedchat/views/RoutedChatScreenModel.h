#pragma once

#include "platform/Preferences.h"
#include "routedchat/RoutedChatViewModel.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtQml/qqmlregistration.h>

// What the routed-chat screen shows of its conversation's state and what its controls start: the
// three stored model choices, the rules over them, the buttons' labels and states, the route
// preview, and the screen's reactions to typing, to a changed map and to the router turning ready.
// It lives as long as one visit of the screen; the conversation's state outlives it.
class RoutedChatScreenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(RoutedChatViewModel *chat READ chat WRITE setChat NOTIFY chatChanged)

    Q_PROPERTY(QString economicalModel READ economicalModel WRITE setEconomicalModel NOTIFY mappingChanged)
    Q_PROPERTY(QString reasoningModel READ reasoningModel WRITE setReasoningModel NOTIFY mappingChanged)
    Q_PROPERTY(QString codingModel READ codingModel WRITE setCodingModel NOTIFY mappingChanged)
    Q_PROPERTY(QString economicalName READ economicalName NOTIFY mappingChanged)
    Q_PROPERTY(QString reasoningName READ reasoningName NOTIFY mappingChanged)
    Q_PROPERTY(QString codingName READ codingName NOTIFY mappingChanged)
    // "Choose model" (id "") and one "<name> · <source>" row per listed model: {label, id}.
    Q_PROPERTY(QVariantList pickerRows READ pickerRows NOTIFY pickerRowsChanged)
    // The row each picker shows: that of its stored choice, -1 when no row holds it (the stored
    // value is kept).
    Q_PROPERTY(int economicalRow READ economicalRow NOTIFY pickerChoicesChanged)
    Q_PROPERTY(int reasoningRow READ reasoningRow NOTIFY pickerChoicesChanged)
    Q_PROPERTY(int codingRow READ codingRow NOTIFY pickerChoicesChanged)

    Q_PROPERTY(bool selectedModelsAvailable READ selectedModelsAvailable NOTIFY changed)
    Q_PROPERTY(bool usesRecommendedGPT6 READ usesRecommendedGPT6 NOTIFY changed)
    Q_PROPERTY(QString setupLabel READ setupLabel NOTIFY changed)
    Q_PROPERTY(bool setupEnabled READ setupEnabled NOTIFY changed)
    Q_PROPERTY(QString gpt6Label READ gpt6Label NOTIFY changed)
    Q_PROPERTY(bool gpt6Enabled READ gpt6Enabled NOTIFY changed)
    Q_PROPERTY(bool previewEnabled READ previewEnabled NOTIFY changed)
    Q_PROPERTY(bool sendEnabled READ sendEnabled NOTIFY changed)
    Q_PROPERTY(bool editorEditable READ editorEditable NOTIFY changed)
    // The route card's texts for the draft as it stands, or null while no preview fits it.
    Q_PROPERTY(QVariant routePreview READ routePreview NOTIFY changed)
    // The turns whose long reply is shown in full during this visit; ids of turns since removed
    // stay, without effect.
    Q_PROPERTY(QStringList expandedReplies READ expandedReplies NOTIFY expandedRepliesChanged)

public:
    static const platform::PreferenceKey<QString> economicalModelKey;
    static const platform::PreferenceKey<QString> reasoningModelKey;
    static const platform::PreferenceKey<QString> codingModelKey;

    explicit RoutedChatScreenModel(QObject *parent = nullptr);

    RoutedChatViewModel *chat() const { return m_chat; }
    void setChat(RoutedChatViewModel *chat);

    QString economicalModel() const { return mapping().economical; }
    QString reasoningModel() const { return mapping().reasoning; }
    QString codingModel() const { return mapping().coding; }
    void setEconomicalModel(const QString &id);
    void setReasoningModel(const QString &id);
    void setCodingModel(const QString &id);
    // The three stored choices as they are now (read live: every screen shares them).
    RoutedModelMapping mapping() const;
    QString economicalName() const;
    QString reasoningName() const;
    QString codingName() const;
    QVariantList pickerRows() const;
    int economicalRow() const { return pickerRow(mapping().economical); }
    int reasoningRow() const { return pickerRow(mapping().reasoning); }
    int codingRow() const { return pickerRow(mapping().coding); }
    // The picker row holding exactly this id; -1 when none does.
    int pickerRow(const QString &id) const;

    bool selectedModelsAvailable() const;
    bool usesRecommendedGPT6() const;
    QString setupLabel() const;
    bool setupEnabled() const;
    QString gpt6Label() const;
    bool gpt6Enabled() const;
    bool previewEnabled() const;
    bool sendEnabled() const;
    bool editorEditable() const;
    QVariant routePreview() const;

    Q_INVOKABLE void setupRouter();
    // Writes the three GPT-6 ids, or asks for them to be added while they are not listed.
    Q_INVOKABLE void pressGPT6();
    // Return in the editor: the editor's whole text, whatever the buttons' states; the view
    // model decides what is sent.
    Q_INVOKABLE void sendText(const QString &text);
    Q_INVOKABLE void sendDraft();
    Q_INVOKABLE void previewRoute();

    QStringList expandedReplies() const { return m_expandedReplies; }
    Q_INVOKABLE void toggleReply(const QString &turnID);

Q_SIGNALS:
    void chatChanged();
    void mappingChanged();
    void changed();
    void pickerRowsChanged();
    void pickerChoicesChanged();
    void expandedRepliesChanged();

private:
    void store(const RoutedModelMapping &next);
    void prepareRoute();

    QPointer<RoutedChatViewModel> m_chat;
    QStringList m_expandedReplies;
};
