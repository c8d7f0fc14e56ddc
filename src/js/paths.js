// File-system paths of either platform, as the page receives them from the host.

// Splits an absolute path into the file name and its folder. A document at the
// root of a POSIX file system lives in "/", not in no folder at all.
export function splitPath(path) {
  const cut = Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
  const name = path.slice(cut + 1) || path;
  const baseDir = cut < 0 ? '' : path.slice(0, cut) || path[0];
  return { name, baseDir };
}

// `rel` beside the files of `folder`. A leading separator of `rel` does not
// leave the folder (a repository's "/docs/x.md" means its own docs folder),
// and a folder that already ends in one gets no second.
export function inFolder(folder, rel) {
  const base = /[\\/]$/.test(folder) ? folder.slice(0, -1) : folder;
  return `${base}/${rel.replace(/^[\\/]+/, '')}`;
}
