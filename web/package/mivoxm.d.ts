// Types of the mivoxm package: the MivoXM engine (WebAssembly) for node and the browser.

/** Facts of a loaded module. duration: seconds to the song's end, -1 when it does not end within three hours. */
export interface ModuleInfo {
  title: string;
  format: string;
  channels: number;
  patterns: number;
  instruments: number;
  samples: number;
  songLength: number;
  duration: number;
}

/** A song of the order list (since 1.2): where it starts and how long it lasts (-1: it does not end). */
export interface Subsong {
  startOrder: number;
  duration: number;
}

/** interpolation: 0 none, 1 linear, 2 cubic, 3 windowed sinc (the default). */
export type Interpolation = 0 | 1 | 2 | 3;

export interface SongOptions {
  /** Hz, 8000..192000; 44100 by default. */
  rate?: number;
  /** 2 stereo (default) or 1 mono. */
  channels?: 1 | 2;
  interpolation?: Interpolation;
  /** 0 stops at the song's end (default), -1 never stops, n > 0 plays n more times. */
  repeat?: number;
  /** Master gain in millibels, -10000..600; 0 by default. */
  gain?: number;
  /** Stereo separation in percent, 0..200; 100 by default. */
  separation?: number;
}

export interface Position {
  order: number;
  row: number;
  /** Seconds from the song's start (running on through repeats). */
  seconds: number;
}

export interface PatternCells {
  rows: number;
  /** rows x channels x [note, instrument, volume, effect, parameter]. */
  cells: Int32Array;
}

/** A module loaded into a player of the engine, driven on the thread that made it. */
export class Song {
  readonly info: ModuleInfo;
  readonly channels: number;
  readonly rate: number;
  set(settings: { interpolation?: Interpolation; repeat?: number; gain?: number; separation?: number }): void;
  /** The next frames, interleaved; fewer at the song's end. A view of the engine's memory, valid until the next call. */
  render(frames: number): Int16Array;
  renderFloat(frames: number): Float32Array;
  position(): Position;
  /** Each channel's peak over the frames rendered last, 0..32767. */
  levels(): number[];
  /** The songs the order list holds; the first starts at order 0. */
  subsongs(): Subsong[];
  /** Plays subsong n from its start (info.duration becomes its); 0 or the library's negative code. */
  selectSubsong(n: number): number;
  subsong(): number;
  /** 0, or the library's negative error code. */
  seek(seconds: number): number;
  seekOrder(order: number): number;
  /** The seek copies made ahead in a slice of about `frames` frames' rendering, the play left
   * as it was: whether slices are left, and the seconds up to which seeks are cheap now. */
  prepareSeekingStep(frames?: number): { more: boolean; ready: number };
  rewind(): number;
  endReason(): string;
  texts(): { message: string; instruments: { number: number; name: string; samples: string[] }[] };
  orders(): number[];
  pattern(number: number): PatternCells;
  close(): void;
}

/** The engine instantiated on this thread. */
export class Engine {
  readonly version: number;
  static create(module: WebAssembly.Module): Promise<Engine>;
  static createSync(module: WebAssembly.Module): Engine;
  /** 'MOD', 'XM', 'S3M', 'IT', or '' for data no load would take. */
  probe(bytes: Uint8Array): string;
  /** Throws an Error with the library's `code` for data that is no module it plays. */
  song(bytes: Uint8Array, options?: SongOptions): Song;
  errorText(code: number): string;
}

export type EngineSource = WebAssembly.Module | BufferSource | URL | string;

/** The engine's compiled module: by default mivoxm.wasm beside the package's files (node reads it from disk). */
export function compileEngine(source?: EngineSource): Promise<WebAssembly.Module>;
export function loadEngine(source?: EngineSource): Promise<Engine>;

export interface Rendering {
  rate: number;
  channels: number;
  frames: number;
  samples: Int16Array;
  info: ModuleInfo;
  endReason: string;
}

/** Renders a whole song offline, as `mivoxm render` does (44100 Hz, stereo, windowed sinc, to the end or 180 s). */
export function render(bytes: Uint8Array | ArrayBuffer, options?: SongOptions & { seconds?: number; engine?: Promise<Engine> | Engine }): Promise<Rendering>;
/** A rendering as the bytes of a 16-bit PCM WAV file. */
export function toWav(rendering: { rate: number; channels: number; samples: Int16Array }): Uint8Array;

/** A linear gain (1 as the song is) as millibels for the engine. */
export function gainToMillibel(gain: number): number;

export interface HeardPosition extends Position {
  levels: number[];
  playing: boolean;
}

/** A player in a page: the engine runs in an AudioWorkletNode; the page's thread never waits for it. */
export class MivoXMPlayer extends EventTarget {
  static create(context: BaseAudioContext, options?: { wasm?: EngineSource; processor?: string | URL }): Promise<MivoXMPlayer>;
  readonly context: BaseAudioContext;
  readonly node: AudioWorkletNode;
  readonly info: (ModuleInfo & { subsongs: Subsong[] }) | null;
  readonly state: 'empty' | 'playing' | 'paused' | 'ended';
  connect(destination?: AudioNode): this;
  disconnect(): void;
  /** Refused data rejects (the song before plays on). */
  load(bytes: ArrayBuffer | ArrayBufferView, options?: { play?: boolean }): Promise<ModuleInfo & { subsongs: Subsong[] }>;
  /** Plays subsong n from its start; resolves with its duration. */
  selectSubsong(n: number): Promise<number>;
  play(): Promise<void>;
  pause(): Promise<void>;
  /** Back to the start, paused. */
  stop(): Promise<void>;
  /** Resolves with the milliseconds the audio side took (a seek beyond the seek copies made
   * so far waits for them, the song playing on meanwhile: lastSeek.waited). */
  seek(seconds: number): Promise<number>;
  seekOrder(order: number): Promise<number>;
  /** The last seek done: its milliseconds, those it waited for the seek copies, and why it
   * was dropped undone (another seek, load, subsong or a stop came first), if it was. */
  readonly lastSeek: { ms: number; waited: number; dropped?: string } | null;

  /** Linear gain, 1 as the song is, up to about 2; heard from the next audio block. */
  gain: number;
  /** Stereo separation, 0..200 %. */
  separation: number;
  interpolation: Interpolation;
  /** Play on past the end, for ever. */
  loop: boolean;
  /** The last setting changed and the audio clock's frame from which it is heard. */
  readonly applied?: { name: 'gain' | 'separation' | 'interpolation' | 'loop'; frame: number };
  /** Where the song is as heard now (after the output's latency). */
  readonly position: HeardPosition | null;
  readonly levels: number[];
  /** The audio clock's frame heard now. */
  heardFrame(): number;
  addEventListener(type: 'ended', listener: (event: Event) => void): void;
  addEventListener(type: string, listener: EventListenerOrEventListenerObject | null): void;
}
