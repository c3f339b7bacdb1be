# Sourced by the scripts that run the client's tests and benchmarks: sets
# $netns to the command that starts a private network namespace (unshare -n
# as root, unshare -rn otherwise), or stops with the way out when the system
# refuses it.
if [ "$(id -u)" -eq 0 ]; then netns="unshare -n"; else netns="unshare -rn"; fi
if ! netns_error=$($netns true 2>&1); then
  echo "cannot make a private network namespace with '$netns': $netns_error" >&2
  echo "The tests and benchmarks run in a network namespace of their own with only" >&2
  echo "loopback up, so that no traffic leaves the machine." >&2
  if [ "$(id -u)" -eq 0 ]; then
    cat >&2 <<'MESSAGE'
Even root needs CAP_SYS_ADMIN for that: in a container, give it the
capability (docker run --cap-add SYS_ADMIN, or --privileged).
MESSAGE
  else
    cat >&2 <<'MESSAGE'
Either run this script as root, or allow unprivileged user namespaces:
  sudo sysctl -w kernel.unprivileged_userns_clone=1    (Debian's kernels)
  sudo sysctl -w user.max_user_namespaces=15000        (where it is 0)
  sudo sysctl -w kernel.apparmor_restrict_unprivileged_userns=0   (Ubuntu 23.10 and later)
and put the setting in a file of /etc/sysctl.d/ to keep it after a reboot.
MESSAGE
  fi
  exit 1
fi
