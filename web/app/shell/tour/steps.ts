// The guided tour through the app, and the steps of help guides that answer cards bring along.

export interface TourStep {
  title: string;
  /** CSS selector of the element the step points at; the card sits in the middle when it is missing. */
  target?: string;
  /** Address the step shows; the tour goes there first. */
  route?: string;
  text: string;
  /** Something to try out in a conversation with the Famlo. */
  prompt?: string;
}

export const RUNDGANG: readonly TourStep[] = [
  {
    title: 'Neuen Famlo anfangen',
    target: '[data-tour="neuer-famlo"]',
    route: '/',
    text: 'Hier fängst Du ein neues Gespräch mit Deinem Famlo an. Frag einfach, was Du brauchst – ich suche, lege ab und erinnere Dich.',
    prompt: 'Was steht diese Woche an?',
  },
  {
    title: 'Datei ablegen',
    target: '[data-tour="neu"]',
    route: '/ablage',
    text: 'Zieh Dateien einfach auf den Bildschirm oder nimm „Neu“ → „Dateien hochladen“. Ich lese sie und lege sie in den passenden Ordner.',
  },
  {
    title: 'Aktionen und Durchsuchen',
    target: '[data-tour="neuer-famlo"]',
    route: '/',
    text: 'Mit Strg + K findest Du Ansichten, Aktionen, Gespräche und Dokumente. Im Gespräch öffnet ein „/“ die Aktionen, ein „@“ Deine Dokumente.',
    prompt: '/',
  },
  {
    title: 'Arbeitsfläche',
    target: '[data-tour="arbeitsflaeche"]',
    route: '/',
    text: 'Karten und Dokumente öffnen sich auf großen Bildschirmen neben dem Gespräch – so hast Du beides im Blick.',
  },
  {
    title: 'Bestätigung',
    target: '[data-tour="bestaetigung"]',
    route: '/',
    text: 'Bevor ich etwas Wichtiges tue, frage ich Dich. Du bestätigst oder lehnst ab – ohne Dich passiert nichts.',
    prompt: 'Lege eine Frist für die Steuererklärung an.',
  },
  {
    title: 'Ansichten',
    target: '[data-tour="ansichten"]',
    route: '/heute',
    text: 'Heute, Ablage, Kalender und mehr: Hier stöberst und sortierst Du. Erledigen kannst Du alles auch mit Deinem Famlo.',
  },
  {
    title: 'Kalender',
    target: '[data-tour="nav-kalender"]',
    route: '/kalender',
    text: 'Termine und Fristen auf einen Blick. Fristen aus Deinen Dokumenten landen hier von selbst.',
  },
];

export interface GuideStepInput {
  title?: string;
  text?: string;
  target?: string;
  route?: string;
  prompt?: string;
}

/** Steps of a help guide from an answer card, titled "<title> · <i>/<n>" (else "Schritt <i>"). */
export function guideSteps(title: string | undefined, steps: readonly GuideStepInput[]): TourStep[] {
  const n = steps.length;
  const name = (title ?? '').trim();
  return steps.map((s, i) => ({
    title: name ? `${name} · ${i + 1}/${n}` : `Schritt ${i + 1}`,
    text: s.text ?? s.title ?? '',
    target: s.target,
    route: typeof s.route === 'string' && s.route.startsWith('/') && !s.route.startsWith('//') ? s.route : undefined,
    prompt: s.prompt,
  }));
}
