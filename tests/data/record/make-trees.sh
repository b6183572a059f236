#!/bin/bash
# Rebuilds the machine trees that tst_hardelrecord records (hardel record --root TREE), laid out
# like the kernel's files: relative sysfs links, sysfs attribute files, /proc and /dev/disk.
#
# laptop:  an NVMe disk with a partition table and three partitions: a vfat EFI partition, a LUKS
#          container opened as dm-0 (a btrfs mounted twice by subvolume, known by its mapper
#          source since btrfs reports anonymous device numbers) and the ext4 root; an unbound
#          loop device; a charging battery and a mains adapter; eight processors with cpufreq.
# desktop: a SATA disk (root, a swap partition without mount, /home also bind-mounted before its
#          own mount), a USB stick mounted twice under a path with a blank (\040), an empty
#          optical drive, a dead NFS mount, a mouse battery; four processors without cpufreq.
# nothing: a dangling block link, a mount table that is not one, an empty cpuinfo.
#
# After a change, regenerate the expected files with hardel record --root TREE -o TREE.expected.xml
# and read the difference before committing it.
set -e
D="$(cd "$(dirname "$0")" && pwd)"
rm -rf "$D"/laptop "$D"/desktop "$D"/nothing
mkdir -p "$D"
w() { mkdir -p "$(dirname "$1")"; printf '%s\n' "$2" > "$1"; }   # file with one line
wn() { mkdir -p "$(dirname "$1")"; printf '%s' "$2" > "$1"; }    # file as given
l() { mkdir -p "$(dirname "$1")"; ln -s "$2" "$1"; }             # symlink

############ laptop ############
R=$D/laptop
w $R/sys/class/dmi/id/product_name "Example Laptop 14"
w $R/sys/class/dmi/id/sys_vendor "Example Computers"
NV=sys/devices/pci0000:00/0000:00:1d.0/0000:3d:00.0/nvme/nvme0
w $R/$NV/model "Example NVMe SSD 1TB                    "
w $R/$NV/serial "EX0123456789"
DISK=$NV/nvme0n1
w $R/$DISK/dev "259:0"
w $R/$DISK/size "1953525168"
w $R/$DISK/removable "0"
w $R/$DISK/uevent "MAJOR=259
MINOR=0
DEVNAME=nvme0n1
DEVTYPE=disk
DISKSEQ=1"
l $R/$DISK/device "../../nvme0"
part() { # name minor start size partn partname
  P=$R/$DISK/$1
  w $P/dev "259:$2"; w $P/start "$3"; w $P/size "$4"; w $P/partition "$5"
  if [ -n "$6" ]; then U="MAJOR=259
MINOR=$2
DEVNAME=$1
DEVTYPE=partition
PARTN=$5
PARTNAME=$6"; else U="MAJOR=259
MINOR=$2
DEVNAME=$1
DEVTYPE=partition
PARTN=$5"; fi
  w $P/uevent "$U"
}
part nvme0n1p1 1 2048 1048576 1 "EFI System Partition"
part nvme0n1p2 2 1050624 1752472496 2 ""
part nvme0n1p3 3 1753523120 200000000 3 ""
l $R/$DISK/nvme0n1p2/holders/dm-0 "../../../../../../../../virtual/block/dm-0"
DM=sys/devices/virtual/block/dm-0
w $R/$DM/dev "254:0"
w $R/$DM/size "1752439728"
w $R/$DM/removable "0"
w $R/$DM/uevent "MAJOR=254
MINOR=0
DEVNAME=dm-0
DEVTYPE=disk
DISKSEQ=3"
w $R/$DM/dm/name "luks-0b7c2f4e-6a0d-4c0e-9a55-3f1e2d7b9c10"
w $R/$DM/dm/uuid "CRYPT-LUKS2-0b7c2f4e6a0d4c0e9a553f1e2d7b9c10-luks-0b7c2f4e-6a0d-4c0e-9a55-3f1e2d7b9c10"
l $R/$DM/slaves/nvme0n1p2 "../../../../pci0000:00/0000:00:1d.0/0000:3d:00.0/nvme/nvme0/nvme0n1/nvme0n1p2"
LOOP=sys/devices/virtual/block/loop0
w $R/$LOOP/dev "7:0"
w $R/$LOOP/size "0"
w $R/$LOOP/removable "0"
w $R/$LOOP/uevent "MAJOR=7
MINOR=0
DEVNAME=loop0
DEVTYPE=disk"
l $R/sys/block/nvme0n1 "../devices/pci0000:00/0000:00:1d.0/0000:3d:00.0/nvme/nvme0/nvme0n1"
l $R/sys/block/dm-0 "../devices/virtual/block/dm-0"
l $R/sys/block/loop0 "../devices/virtual/block/loop0"
for p in nvme0n1 nvme0n1/nvme0n1p1 nvme0n1/nvme0n1p2 nvme0n1/nvme0n1p3; do
  l $R/sys/class/block/$(basename $p) "../../devices/pci0000:00/0000:00:1d.0/0000:3d:00.0/nvme/nvme0/$p"
done
l $R/sys/class/block/dm-0 "../../devices/virtual/block/dm-0"
l $R/sys/class/block/loop0 "../../devices/virtual/block/loop0"
# labels and UUIDs
l $R/dev/disk/by-label/SYSTEM_DRV "../../nvme0n1p1"
l $R/dev/disk/by-label/root "../../nvme0n1p3"
l $R/dev/disk/by-label/home "../../dm-0"
l $R/dev/disk/by-uuid/7A1B-2C3D "../../nvme0n1p1"
l $R/dev/disk/by-uuid/0b7c2f4e-6a0d-4c0e-9a55-3f1e2d7b9c10 "../../nvme0n1p2"
l $R/dev/disk/by-uuid/3f0e9c1a-5b6d-4e7f-8a9b-0c1d2e3f4a5b "../../nvme0n1p3"
l $R/dev/disk/by-uuid/c4d5e6f7-8091-4a2b-bc3d-4e5f60718293 "../../dm-0"
l $R/dev/disk/by-id/nvme-Example_NVMe_SSD_1TB_EX0123456789 "../../nvme0n1"
l $R/dev/mapper/luks-0b7c2f4e-6a0d-4c0e-9a55-3f1e2d7b9c10 "../dm-0"
# mounts
wn $R/proc/self/mountinfo "21 26 0:20 / /proc rw,nosuid,nodev,noexec,relatime shared:12 - proc proc rw
22 26 0:21 / /sys rw,nosuid,nodev,noexec,relatime shared:2 - sysfs sysfs rw
23 26 0:5 / /dev rw,nosuid,relatime shared:8 - devtmpfs udev rw,size=8012345k,nr_inodes=2003086,mode=755
25 26 0:23 / /run rw,nosuid,nodev,noexec,relatime shared:5 - tmpfs tmpfs rw,size=1609140k,mode=755
26 1 259:3 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p3 rw
30 26 259:1 / /boot/efi rw,relatime shared:30 - vfat /dev/nvme0n1p1 rw,fmask=0077,dmask=0077,codepage=437,iocharset=iso8859-1,shortname=mixed,errors=remount-ro
31 26 0:35 /@home /home rw,relatime shared:31 - btrfs /dev/mapper/luks-0b7c2f4e-6a0d-4c0e-9a55-3f1e2d7b9c10 rw,ssd,space_cache=v2,subvolid=256,subvol=/@home
32 26 0:35 /@snapshots /.snapshots rw,relatime shared:32 - btrfs /dev/mapper/luks-0b7c2f4e-6a0d-4c0e-9a55-3f1e2d7b9c10 rw,ssd,space_cache=v2,subvolid=257,subvol=/@snapshots
40 25 0:40 / /run/user/1000 rw,nosuid,nodev,relatime shared:40 - tmpfs tmpfs rw,size=1609136k,nr_inodes=402284,mode=700,uid=1000,gid=1000
"
# power supplies
BAT=sys/devices/LNXSYSTM:00/LNXSYBUS:00/PNP0A08:00/device:1f/PNP0C09:00/PNP0C0A:00/power_supply/BAT0
for kv in "type=Battery" "present=1" "status=Charging" "technology=Li-poly" "cycle_count=112" \
  "voltage_min_design=15440000" "voltage_now=16512000" "power_now=18300000" "energy_full_design=57000000" \
  "energy_full=51200000" "energy_now=32150000" "capacity=62" "capacity_level=Normal" \
  "model_name=Example Battery 57Wh" "manufacturer=Example Cells" "serial_number= 4821" "alarm=2850000"; do
  w "$R/$BAT/${kv%%=*}" "${kv#*=}"
done
AC=sys/devices/LNXSYSTM:00/LNXSYBUS:00/ACPI0003:00/power_supply/AC
w $R/$AC/type "Mains"
w $R/$AC/online "1"
l $R/sys/class/power_supply/BAT0 "../../devices/LNXSYSTM:00/LNXSYBUS:00/PNP0A08:00/device:1f/PNP0C09:00/PNP0C0A:00/power_supply/BAT0"
l $R/sys/class/power_supply/AC "../../devices/LNXSYSTM:00/LNXSYBUS:00/ACPI0003:00/power_supply/AC"
# processors
CPU=""
for n in 0 1 2 3 4 5 6 7; do
  CPU="${CPU}processor	: $n
vendor_id	: GenuineIntel
cpu family	: 6
model		: 140
model name	: Example CPU 8-Core Processor
stepping	: 1
cpu MHz		: 1397.021
cache size	: 12288 KB
physical id	: 0
siblings	: 8
core id		: $((n / 2))
cpu cores	: 4
fpu		: yes
flags		: fpu vme de pse tsc msr pae mce cx8 apic sep mtrr pge mca cmov pat pse36 clflush dts acpi mmx fxsr sse sse2 ss ht tm pbe syscall nx pdpe1gb rdtscp lm constant_tsc art arch_perfmon pebs bts rep_good nopl xtopology nonstop_tsc cpuid aperfmperf tsc_known_freq pni pclmulqdq dtes64 monitor ds_cpl vmx est tm2 ssse3 sdbg fma cx16 xtpr pdcm pcid sse4_1 sse4_2 x2apic movbe popcnt aes xsave avx f16c rdrand lahf_lm abm 3dnowprefetch avx2 smep bmi2 erms
bogomips	: 5990.40
clflush size	: 64
address sizes	: 39 bits physical, 48 bits virtual
power management:

"
  if [ $n -lt 4 ]; then MAX=4700000; else MAX=3600000; fi
  w $R/sys/devices/system/cpu/cpu$n/cpufreq/cpuinfo_max_freq $MAX
  w $R/sys/devices/system/cpu/cpu$n/cpufreq/cpuinfo_min_freq 400000
  w $R/sys/devices/system/cpu/cpu$n/cpufreq/scaling_governor powersave
done
wn $R/proc/cpuinfo "$CPU"

############ desktop ############
R=$D/desktop
w $R/sys/class/dmi/id/product_name "Example Tower 5000"
w $R/sys/class/dmi/id/sys_vendor "Example Computers"
SATA=sys/devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0
USB=sys/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/host6/target6:0:0/6:0:0:0
OPT=sys/devices/pci0000:00/0000:00:17.0/ata2/host1/target1:0:0/1:0:0:0
disk() { # dir name major minor size removable vendor model
  B=$R/$1/block/$2
  w $R/$1/vendor "$7"; w $R/$1/model "$8"
  w $B/dev "$3:$4"; w $B/size "$5"; w $B/removable "$6"
  w $B/uevent "MAJOR=$3
MINOR=$4
DEVNAME=$2
DEVTYPE=disk"
  l $B/device "../../../$(basename $1)"
  l $R/sys/block/$2 "../${1#sys/}/block/$2"
  l $R/sys/class/block/$2 "../../${1#sys/}/block/$2"
}
dpart() { # dir disk name major minor size partn
  P=$R/$1/block/$2/$3
  w $P/dev "$4:$5"; w $P/size "$6"; w $P/partition "$7"
  w $P/uevent "MAJOR=$4
MINOR=$5
DEVNAME=$3
DEVTYPE=partition
PARTN=$7"
  l $R/sys/class/block/$3 "../../${1#sys/}/block/$2/$3"
}
disk $SATA sda 8 0 976773168 0 "ATA     " "Example SSD 500GB       "
dpart $SATA sda sda1 8 1 209715200 1
dpart $SATA sda sda2 8 2 16777216 2
dpart $SATA sda sda3 8 3 750278656 3
disk $USB sdb 8 16 60555264 1 "Example " "Stick 32GB      "
dpart $USB sdb sdb1 8 17 60553216 1
disk $OPT sr0 11 0 0 1 "Example " "DVD-RW Drive    "
l $R/dev/disk/by-label/MY\\x20STICK "../../sdb1"
l $R/dev/disk/by-label/home "../../sda3"
l $R/dev/disk/by-uuid/1A2B-3C4D "../../sdb1"
l $R/dev/disk/by-uuid/9d3a6b2e-1f4c-4b8a-a0e1-5c6d7e8f9a0b "../../sda1"
l $R/dev/disk/by-uuid/e2f3a4b5-c6d7-4e8f-9a0b-1c2d3e4f5a6b "../../sda2"
l $R/dev/disk/by-uuid/5b6c7d8e-9f0a-4b1c-8d2e-3f4a5b6c7d8e "../../sda3"
wn $R/proc/self/mountinfo "22 28 0:21 / /proc rw,nosuid,nodev,noexec,relatime shared:14 - proc proc rw
23 28 0:22 / /sys rw,nosuid,nodev,noexec,relatime shared:2 - sysfs sysfs rw
24 28 0:5 / /dev rw,nosuid,relatime shared:10 - devtmpfs udev rw,size=16330000k,nr_inodes=4082500,mode=755
25 28 0:25 / /run rw,nosuid,nodev,noexec,relatime shared:5 - tmpfs tmpfs rw,size=3270000k,mode=755
28 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw,errors=remount-ro
40 28 8:3 /shared /srv/share rw,relatime shared:40 - ext4 /dev/sda3 rw
41 28 8:3 / /home rw,relatime shared:41 - ext4 /dev/sda3 rw
52 28 0:52 / /net/archive rw,relatime shared:52 - nfs4 fileserver:/export/archive rw,vers=4.2,rsize=1048576,wsize=1048576,hard,proto=tcp,timeo=600,retrans=2,sec=sys,clientaddr=192.168.1.20,local_lock=none,addr=192.168.1.2
60 28 8:17 / /media/user/MY\\040STICK rw,nosuid,nodev,relatime shared:60 - vfat /dev/sdb1 rw,fmask=0022,dmask=0022,codepage=437,iocharset=iso8859-1,shortname=mixed,showexec,utf8,flush,errors=remount-ro
61 28 8:17 / /mnt/stick rw,relatime shared:61 - vfat /dev/sdb1 rw,fmask=0022,dmask=0022,codepage=437,iocharset=iso8859-1,shortname=mixed,errors=remount-ro
"
MOUSE=sys/devices/pci0000:00/0000:00:14.0/usb1/1-3/1-3:1.2/0003:1234:5678.0003/0003:1234:9ABC.0004/power_supply/hidpp_battery_0
for kv in "type=Battery" "scope=Device" "present=1" "online=1" "status=Discharging" "capacity=70" \
  "voltage_now=3900000" "model_name=Wireless Mouse" "manufacturer=Example" "serial_number=9abc-12-34cd"; do
  w "$R/$MOUSE/${kv%%=*}" "${kv#*=}"
done
l $R/sys/class/power_supply/hidpp_battery_0 "../../${MOUSE#sys/}"
CPU=""
for n in 0 1 2 3; do
  CPU="${CPU}processor	: $n
vendor_id	: AuthenticAMD
cpu family	: 16
model		: 4
model name	: Example Athlon X4 640
stepping	: 3
cpu MHz		: 2999.873
cache size	: 512 KB
flags		: fpu vme de pse tsc msr pae mce cx8 apic sep mtrr pge mca cmov pat pse36 clflush mmx fxsr sse sse2 ht syscall nx mmxext fxsr_opt pdpe1gb rdtscp lm 3dnowext 3dnow constant_tsc rep_good nopl nonstop_tsc cpuid extd_apicid pni monitor cx16 popcnt lahf_lm cmp_legacy svm extapic cr8_legacy abm sse4a misalignsse 3dnowprefetch osvw ibs skinit wdt hw_pstate vmmcall npt lbrv svm_lock nrip_save
bogomips	: 5999.74

"
done
wn $R/proc/cpuinfo "$CPU"

############ nothing ############
R=$D/nothing
l $R/sys/block/sda "../devices/gone/block/sda"
w $R/proc/self/mountinfo "this is not a mount table"
wn $R/proc/cpuinfo ""
