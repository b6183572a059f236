#ifndef HARDEL_OPTICALDISC_H
#define HARDEL_OPTICALDISC_H

#include <Hardel/hardel_export.h>
#include <Hardel/storagevolume.h>

namespace Hardel
{
class OpticalDiscPrivate;

/**
 * \brief The medium in an optical drive.
 * \headerfile opticaldisc.h <Hardel/OpticalDisc>
 *
 * A disc is also a storage volume: the StorageVolume getters (label, file system, usage, ...)
 * answer for it, with their own defaults.
 */
class HARDEL_EXPORT OpticalDisc : public StorageVolume
{
    Q_OBJECT
    /// The kinds of content on the disc. \sa availableContent()
    Q_PROPERTY(ContentTypes availableContent READ availableContent)
    /// The physical kind of disc. \sa discType()
    Q_PROPERTY(DiscType discType READ discType)
    /// Whether more can be written. \sa isAppendable()
    Q_PROPERTY(bool appendable READ isAppendable)
    /// Whether the disc is empty. \sa isBlank()
    Q_PROPERTY(bool blank READ isBlank)
    /// Whether the disc can be erased and written again. \sa isRewritable()
    Q_PROPERTY(bool rewritable READ isRewritable)
    /// The capacity in bytes. \sa capacity()
    Q_PROPERTY(qulonglong capacity READ capacity)
    Q_DECLARE_PRIVATE(OpticalDisc)

public:
    /// A kind of content; a disc may hold several (ContentTypes).
    enum ContentType : int {
        NoContent = 0x00,    ///< nothing known; also without a backend
        Audio = 0x01,        ///< audio tracks
        Data = 0x02,         ///< a data file system
        VideoCd = 0x04,      ///< a Video CD
        SuperVideoCd = 0x08, ///< a Super Video CD
        VideoDvd = 0x10,     ///< a video DVD
        VideoBluRay = 0x20   ///< a video Blu-ray disc
    };
    Q_ENUM(ContentType)
    /// A set of ContentType flags.
    Q_DECLARE_FLAGS(ContentTypes, ContentType)
    Q_FLAG(ContentTypes)

    /// The physical kind of disc.
    enum DiscType : int {
        UnknownDiscType = -1,            ///< not known; also without a backend
        CdRom = 0,                       ///< CD-ROM
        CdRecordable = 1,                ///< CD-R
        CdRewritable = 2,                ///< CD-RW
        DvdRom = 3,                      ///< DVD-ROM
        DvdRam = 4,                      ///< DVD-RAM
        DvdRecordable = 5,               ///< DVD-R
        DvdRewritable = 6,               ///< DVD-RW
        DvdPlusRecordable = 7,           ///< DVD+R
        DvdPlusRewritable = 8,           ///< DVD+RW
        DvdPlusRecordableDuallayer = 9,  ///< DVD+R dual layer
        DvdPlusRewritableDuallayer = 10, ///< DVD+RW dual layer
        BluRayRom = 11,                  ///< BD-ROM
        BluRayRecordable = 12,           ///< BD-R
        BluRayRewritable = 13,           ///< BD-RE
        HdDvdRom = 14,                   ///< HD DVD-ROM
        HdDvdRecordable = 15,            ///< HD DVD-R
        HdDvdRewritable = 16             ///< HD DVD-RW
    };
    Q_ENUM(DiscType)

    /// Deleted by the device that owns it, never by the caller.
    ~OpticalDisc() override;

    /// The DeviceInterface::Type of this class, for Device::as<OpticalDisc>().
    static constexpr DeviceInterface::Type deviceInterfaceType() { return DeviceInterface::OpticalDisc; }

    /// The kinds of content on the disc; NoContent without a backend.
    ContentTypes availableContent() const;
    /// The physical kind of disc; UnknownDiscType (not CdRom) without a backend.
    DiscType discType() const;
    /// Whether more can be written to the disc; false without a backend.
    bool isAppendable() const;
    /// Whether the disc is empty; false without a backend.
    bool isBlank() const;
    /// Whether the disc can be erased and written again; false without a backend.
    bool isRewritable() const;
    /// The capacity in bytes; 0 without a backend.
    qulonglong capacity() const;

private:
    explicit OpticalDisc(QObject *backendObject);
    friend class Device;
};
}

Q_DECLARE_OPERATORS_FOR_FLAGS(Hardel::OpticalDisc::ContentTypes)

#endif
