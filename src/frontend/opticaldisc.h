#ifndef HARDEL_OPTICALDISC_H
#define HARDEL_OPTICALDISC_H

#include <Hardel/hardel_export.h>
#include <Hardel/storagevolume.h>

namespace Hardel
{
class OpticalDiscPrivate;

/// The medium in an optical drive. It is also a storage volume.
class HARDEL_EXPORT OpticalDisc : public StorageVolume
{
    Q_OBJECT
    Q_PROPERTY(ContentTypes availableContent READ availableContent)
    Q_PROPERTY(DiscType discType READ discType)
    Q_PROPERTY(bool appendable READ isAppendable)
    Q_PROPERTY(bool blank READ isBlank)
    Q_PROPERTY(bool rewritable READ isRewritable)
    Q_PROPERTY(qulonglong capacity READ capacity)
    Q_DECLARE_PRIVATE(OpticalDisc)

public:
    enum ContentType {
        NoContent = 0x00,
        Audio = 0x01,
        Data = 0x02,
        VideoCd = 0x04,
        SuperVideoCd = 0x08,
        VideoDvd = 0x10,
        VideoBluRay = 0x20
    };
    Q_ENUM(ContentType)
    Q_DECLARE_FLAGS(ContentTypes, ContentType)
    Q_FLAG(ContentTypes)

    enum DiscType {
        UnknownDiscType = -1,
        CdRom = 0,
        CdRecordable = 1,
        CdRewritable = 2,
        DvdRom = 3,
        DvdRam = 4,
        DvdRecordable = 5,
        DvdRewritable = 6,
        DvdPlusRecordable = 7,
        DvdPlusRewritable = 8,
        DvdPlusRecordableDuallayer = 9,
        DvdPlusRewritableDuallayer = 10,
        BluRayRom = 11,
        BluRayRecordable = 12,
        BluRayRewritable = 13,
        HdDvdRom = 14,
        HdDvdRecordable = 15,
        HdDvdRewritable = 16
    };
    Q_ENUM(DiscType)

    ~OpticalDisc() override;

    static constexpr DeviceInterface::Type deviceInterfaceType() { return DeviceInterface::OpticalDisc; }

    /// The kinds of content on the disc; NoContent without a backend.
    ContentTypes availableContent() const;
    /// UnknownDiscType (not CdRom) without a backend.
    DiscType discType() const;
    bool isAppendable() const;
    bool isBlank() const;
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
