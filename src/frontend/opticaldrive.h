#ifndef HARDEL_OPTICALDRIVE_H
#define HARDEL_OPTICALDRIVE_H

#include <Hardel/errortype.h>
#include <Hardel/hardel_export.h>
#include <Hardel/storagedrive.h>

#include <QtCore/QList>
#include <QtCore/QVariant>

namespace Hardel
{
class OpticalDrivePrivate;

/// A drive that reads, and possibly writes, optical discs. It is also a storage drive.
class HARDEL_EXPORT OpticalDrive : public StorageDrive
{
    Q_OBJECT
    Q_PROPERTY(MediumTypes supportedMedia READ supportedMedia)
    Q_PROPERTY(int readSpeed READ readSpeed)
    Q_PROPERTY(int writeSpeed READ writeSpeed)
    Q_PROPERTY(QList<int> writeSpeeds READ writeSpeeds)
    Q_DECLARE_PRIVATE(OpticalDrive)

public:
    enum MediumType {
        UnknownMediumType = 0x0,
        Cdr = 0x1,
        Cdrw = 0x2,
        Dvd = 0x4,
        Dvdr = 0x8,
        Dvdrw = 0x10,
        Dvdram = 0x20,
        Dvdplusr = 0x40,
        Dvdplusrw = 0x80,
        Dvdplusdl = 0x100,
        Dvdplusdlrw = 0x200,
        Bd = 0x400,
        Bdr = 0x800,
        Bdre = 0x1000,
        HdDvd = 0x2000,
        HdDvdr = 0x4000,
        HdDvdrw = 0x8000
    };
    Q_ENUM(MediumType)
    Q_DECLARE_FLAGS(MediumTypes, MediumType)
    Q_FLAG(MediumTypes)

    ~OpticalDrive() override;

    static constexpr DeviceInterface::Type deviceInterfaceType() { return DeviceInterface::OpticalDrive; }

    /// The media the drive handles; the empty set without a backend.
    MediumTypes supportedMedia() const;
    /// The read speed in kB/s; 0 without a backend.
    int readSpeed() const;
    /// The current write speed in kB/s; 0 without a backend.
    int writeSpeed() const;
    /// The write speeds the drive offers, in kB/s; empty without a backend.
    QList<int> writeSpeeds() const;

    /// Asks the backend to eject the disc; false when it refuses or there is no backend.
    bool eject();

Q_SIGNALS:
    void ejectPressed(const QString &udi);
    void ejectDone(Hardel::ErrorType error, QVariant errorData, const QString &udi);
    void ejectRequested(const QString &udi);

private:
    explicit OpticalDrive(QObject *backendObject);
    friend class Device;
};
}

Q_DECLARE_OPERATORS_FOR_FLAGS(Hardel::OpticalDrive::MediumTypes)

#endif
