// What the Models and Usage screens call beyond the model members: the budget estimate and
// OpenClaw's documentation pages. Included in the class body
// of InstallerViewModel.
public:
    // Recomputes the monthly cost, its advice and the estimator's log from the expected volume and
    // the selected OpenRouter model.
    Q_INVOKABLE void refreshUsageCostEstimate();
    // A page of OpenClaw's documentation ("/plugins/onnx") in the default browser.
    Q_INVOKABLE void openOpenClawDocsPage(const QString &path);

private:
