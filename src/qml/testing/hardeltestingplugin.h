#ifndef HARDEL_QML_HARDELTESTINGPLUGIN_H
#define HARDEL_QML_HARDELTESTINGPLUGIN_H

#include <QtQml/QQmlExtensionPlugin>

// Loaded by the QML engine for `import org.brunto.hardel.testing 1.0`.
class HardelTestingPlugin : public QQmlExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.brunto.hardel.testing")

public:
    void registerTypes(const char *uri) override;
};

#endif
