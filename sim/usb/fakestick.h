// The USB stick without a kernel: the partition's device node is a plain file
// that a test creates (insert) and removes (pull); mount and unmount are
// replaced by a layer that records the mount in the rooted "/etc/mtab".
// A node whose content is "vfat" mounts; any other content is a stick that
// cannot be mounted.
#pragma once

#include <string>
#include <vector>

namespace usbsim {

struct mountcall {
  bool m_bMount;
  std::string m_sDevice;  // empty for an unmount
  std::string m_sTarget;
  std::string m_sType;
};

// Binds the stand-in as the file layer's mount calls; Uninstall restores the
// system calls.
void Install();
void Uninstall();

bool Insert(const std::string& sDeviceNode, bool bMountable = true);
bool Pull(const std::string& sDeviceNode);

const std::vector<mountcall>& Calls();
void ClearCalls();

}  // namespace usbsim
