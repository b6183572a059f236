#ifndef APPTEST_REMOVABLEMEDIA_H
#define APPTEST_REMOVABLEMEDIA_H

#include <QtCore/QObject>
#include <QtCore/QStringList>

namespace Hardel
{
class Device;
}

// The part of an application that offers removable media as backup targets: the file systems on
// removable drives, kept up to date as media come and go, and opened (mounted) on request.
class RemovableMedia : public QObject
{
    Q_OBJECT

public:
    explicit RemovableMedia(QObject *parent = nullptr);

    // The UDIs of the offered volumes, in the order they were found.
    QStringList volumes() const;

    // The mount path of an offered volume, mounting it first when needed; empty when it is not
    // offered or cannot be mounted.
    QString open(const QString &udi);

Q_SIGNALS:
    void volumeAdded(const QString &udi);
    void volumeRemoved(const QString &udi);

private:
    static bool isOffered(const Hardel::Device &device);
    void add(const QString &udi);
    void remove(const QString &udi);

    QStringList m_volumes;
};

#endif
