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

/**
 * \brief A drive that reads, and possibly writes, optical discs.
 * \headerfile opticaldrive.h <Hardel/OpticalDrive>
 *
 * An optical drive is also a storage drive: the StorageDrive getters (bus, removable, in use,
 * ...) answer for it. The disc in the drive is a child device offering OpticalDisc.
 */
class HARDEL_EXPORT OpticalDrive : public StorageDrive
{
    Q_OBJECT
    /// The media the drive handles. \sa supportedMedia()
    Q_PROPERTY(MediumTypes supportedMedia READ supportedMedia)
    /// The read speed. \sa readSpeed()
    Q_PROPERTY(int readSpeed READ readSpeed)
    /// The current write speed. \sa writeSpeed()
    Q_PROPERTY(int writeSpeed READ writeSpeed)
    /// The write speeds on offer. \sa writeSpeeds()
    Q_PROPERTY(QList<int> writeSpeeds READ writeSpeeds)
    Q_DECLARE_PRIVATE(OpticalDrive)

public:
    /// A kind of medium; a drive handles several (MediumTypes).
    enum MediumType : int {
        UnknownMediumType = 0x0, ///< none known; also without a backend
        Cdr = 0x1,               ///< CD-R
        Cdrw = 0x2,              ///< CD-RW
        Dvd = 0x4,               ///< DVD-ROM
        Dvdr = 0x8,              ///< DVD-R
        Dvdrw = 0x10,            ///< DVD-RW
        Dvdram = 0x20,           ///< DVD-RAM
        Dvdplusr = 0x40,         ///< DVD+R
        Dvdplusrw = 0x80,        ///< DVD+RW
        Dvdplusdl = 0x100,       ///< DVD+R dual layer
        Dvdplusdlrw = 0x200,     ///< DVD+RW dual layer
        Bd = 0x400,              ///< BD-ROM
        Bdr = 0x800,             ///< BD-R
        Bdre = 0x1000,           ///< BD-RE
        HdDvd = 0x2000,          ///< HD DVD-ROM
        HdDvdr = 0x4000,         ///< HD DVD-R
        HdDvdrw = 0x8000         ///< HD DVD-RW
    };
    Q_ENUM(MediumType)
    /// A set of MediumType flags.
    Q_DECLARE_FLAGS(MediumTypes, MediumType)
    Q_FLAG(MediumTypes)

    /// Deleted by the device that owns it, never by the caller.
    ~OpticalDrive() override;

    /// The DeviceInterface::Type of this class, for Device::as<OpticalDrive>().
    static constexpr DeviceInterface::Type deviceInterfaceType() { return DeviceInterface::OpticalDrive; }

    /// The media the drive handles; the empty set without a backend.
    MediumTypes supportedMedia() const;
    /// The read speed in kB/s; 0 without a backend.
    int readSpeed() const;
    /// The current write speed in kB/s; 0 without a backend.
    int writeSpeed() const;
    /// The write speeds the drive offers, in kB/s; empty without a backend.
    QList<int> writeSpeeds() const;

    /**
     * Asks the backend to eject the disc; false when it refuses or there is no backend. A backend
     * may report the outcome later with ejectDone(). The simulated drive always refuses.
     * Invokable, so that QML code can call it on the object it is handed.
     */
    Q_INVOKABLE bool eject();

Q_SIGNALS:
    /// The drive's eject button was pressed.
    void ejectPressed(const QString &udi);
    /// An eject finished with \p error and the backend's \p errorData.
    void ejectDone(Hardel::ErrorType error, QVariant errorData, const QString &udi);
    /// An eject was requested; only backends that announce requests send it.
    void ejectRequested(const QString &udi);

private:
    explicit OpticalDrive(QObject *backendObject);
    friend class Device;
};
}

Q_DECLARE_OPERATORS_FOR_FLAGS(Hardel::OpticalDrive::MediumTypes)

#endif
