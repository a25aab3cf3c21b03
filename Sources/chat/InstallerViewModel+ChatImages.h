// Images for a message: picked from disk by the composer, or pasted from the clipboard and kept as
// a PNG file of the program's own. Included in the class body of InstallerViewModel.
public:
    // Which composer a pasted image is for. QML looks enumerators up by their bare names across all
    // of the state object's enumerations, so these must not repeat a screen's name.
    enum class ChatImageTarget { ChatComposer, DeveloperComposer };
    Q_ENUM(ChatImageTarget)

    // The composer's file dialog chose `path`; the file is used where it lies.
    Q_INVOKABLE void attachChatImage(const QString &path);
    // Detaches the chat's image, or the developer request's; the file stays on disk.
    Q_INVOKABLE void removeChatImage(bool developer);
    // Saves the clipboard's image as a PNG file on a worker and puts its path into the target's
    // image; the outcome is reported in chatStatus.
    Q_INVOKABLE void pasteChatImageFromClipboard(ChatImageTarget target = ChatImageTarget::ChatComposer);
    // The clipboard's image: as an image, else decoded from its PNG data, else from its TIFF data.
    static std::optional<QImage> imageFromPasteboard(const TextClipboard &pasteboard);
    // Writes the image as a new PNG file, 0600, into ~/.quillmere-installer/chat-images and
    // returns its path; none, with the reason in `error`, when it cannot.
    static std::optional<QString> saveClipboardImage(const QImage &image, QString *error);
    // The folder pasted images are kept in.
    static QString pastedImageFolder();

private:
    // Advanced by each paste; an older paste's answer is dropped.
    int m_chatImagePasteRequest = 0;
