#ifndef HARDEL_QML_HARDELEXTENSIONPLUGIN_H
#define HARDEL_QML_HARDELEXTENSIONPLUGIN_H

#include <QtQml/QQmlExtensionPlugin>

// Loaded by the QML engine for `import org.brunto.hardel 1.0`.
class HardelExtensionPlugin : public QQmlExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.brunto.hardel")

public:
    void registerTypes(const char *uri) override;
};

#endif
