// Where the opened file came from and how a save reaches it: back into the
// same file where the browser lets a page write one (File System Access),
// otherwise as a download under the same name.

export interface OpenedFile {
  name: string;
  bytes: Uint8Array;
  handle: FileSystemFileHandle | null;
}

interface PickerWindow {
  showOpenFilePicker?: (options?: object) => Promise<FileSystemFileHandle[]>;
}

export function canWriteBack(): boolean {
  return typeof (window as unknown as PickerWindow).showOpenFilePicker === 'function';
}

export async function fromFile(file: File, handle: FileSystemFileHandle | null = null): Promise<OpenedFile> {
  return { name: file.name, bytes: new Uint8Array(await file.arrayBuffer()), handle };
}

/** The player's choice through the browser's own picker; null when cancelled. */
export async function pickFile(): Promise<OpenedFile | null> {
  const picker = (window as unknown as PickerWindow).showOpenFilePicker;
  if (!picker) return null;
  try {
    const [handle] = await picker({ multiple: false });
    return fromFile(await handle.getFile(), handle);
  } catch {
    return null;
  }
}

/** A dropped file, with a handle to write back to where the browser gives one. */
export async function fromDrop(transfer: DataTransfer): Promise<OpenedFile | null> {
  const item = [...transfer.items].find((entry) => entry.kind === 'file');
  if (!item) return null;
  const withHandle = item as DataTransferItem & { getAsFileSystemHandle?: () => Promise<FileSystemHandle | null> };
  const handlePromise = withHandle.getAsFileSystemHandle?.();
  const file = item.getAsFile();
  const handle = handlePromise ? await handlePromise.catch(() => null) : null;
  if (handle && handle.kind === 'file') {
    const fileHandle = handle as FileSystemFileHandle;
    return fromFile(await fileHandle.getFile(), fileHandle);
  }
  return file ? fromFile(file) : null;
}

export async function readAgain(handle: FileSystemFileHandle): Promise<Uint8Array> {
  return new Uint8Array(await (await handle.getFile()).arrayBuffer());
}

export async function writeBack(handle: FileSystemFileHandle, bytes: Uint8Array): Promise<void> {
  const permission = handle as FileSystemFileHandle & {
    requestPermission?: (options: object) => Promise<PermissionState>;
  };
  if (permission.requestPermission && (await permission.requestPermission({ mode: 'readwrite' })) !== 'granted') {
    throw new Error('The browser did not allow writing to the file.');
  }
  const writable = await handle.createWritable({ keepExistingData: false });
  await writable.write(bytes as unknown as BufferSource);
  await writable.close();
}

export function download(bytes: Uint8Array, name: string): void {
  const url = URL.createObjectURL(new Blob([bytes as unknown as BlobPart], { type: 'application/octet-stream' }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10_000);
}
